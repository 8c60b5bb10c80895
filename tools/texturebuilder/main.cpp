// texturebuilder OUTDIR SHEET.png DESCRIPTION.tex...: paints every description (README.md) into
// OUTDIR/NAME.png and lays all of them out in one contact sheet.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ContactSheet.h"
#include "TextureDescription.h"
#include "TexturePainter.h"

// The first fault ends the run with 1: pictures already written stay, but the sheet is not made.
// Too few arguments give 2.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: texturebuilder OUTDIR SHEET.png DESCRIPTION.tex...\n");
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code ignored;
    // This overload reports failure through the code instead of throwing; the run goes on to the
    // writes, whose results are checked.
    std::filesystem::create_directories(outDir, ignored);
    CContactSheet sheet(128, 8);
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i]);
        if (!in) {
            std::fprintf(stderr, "texturebuilder: cannot open %s\n", argv[i]);
            return 1;
        }
        TextureDescription desc;
        RgbaImage image;
        std::string error;
        // Painting starts only after a successful parse, so error holds the message of whichever
        // step failed.
        if (!ParseTextureDescription(in, desc, error) || !PaintTexture(desc, image, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], error.c_str());
            return 1;
        }
        // The folder and extension are dropped, so a/oak.tex and b/oak.tex share one PNG, where
        // the later replaces the earlier, though each is added to the sheet.
        const std::string name = std::filesystem::path(argv[i]).stem().string();
        if (!WritePng((outDir / (name + ".png")).string(), image)) {
            std::fprintf(stderr, "texturebuilder: cannot write %s.png\n", name.c_str());
            return 1;
        }
        sheet.Add(image, name);
    }
    if (!WritePng(argv[2], sheet.Build())) {
        std::fprintf(stderr, "texturebuilder: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
