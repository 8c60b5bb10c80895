// modelbuilder DESCRIPTION OUTPUT: writes the UKV1 model that the text description (README.md) gives.
#include <cstdio>
#include <fstream>

#include "ModelBuilder.h"

int main(int argc, char** argv)
{
    // Wrong usage exits with 2, a failure while working with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: modelbuilder DESCRIPTION OUTPUT.ukv\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "modelbuilder: cannot open %s\n", argv[1]);
        return 1;
    }
    ModelDescription desc;
    CModelData model;
    std::string error;
    // BuildModel runs only after a successful parse, and whichever step fails leaves its message
    // in error.
    if (!ParseDescription(in, desc, error) || !BuildModel(desc, model, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The whole image is ready before the output is opened, so a faulty description does not
    // truncate an existing file.
    const std::vector<uint8_t> bytes = WriteModel(model);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing forces out buffered bytes, so a late write failure still reaches the exit code.
    if (!out.flush()) {
        std::fprintf(stderr, "modelbuilder: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
