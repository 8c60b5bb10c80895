/*
 * Reads the text line by line: the first word of a line is size, seed or a keyword from the layer
 * table, and the words after it must be numbers. For layers the number count is checked but not
 * the values, and the painter relies on that count because it indexes the arguments without a
 * check. The first faulty line ends the reading, leaving in the result what the lines before it
 * had set.
 */
#include "TextureDescription.h"

#include <cstdlib>
#include <sstream>

namespace {

// Every layer keyword with the numbers it takes (at least, at most) and what it wants, for the error.
struct LayerSpec {
    const char* op;
    size_t least;
    size_t most;
    const char* usage;
};

// Each keyword here needs its branch in Painter::Pixel as well, since one that matches no branch
// there is painted as glow.
const LayerSpec kLayers[] = {
    {"fill", 3, 4, "R G B [A]"},
    {"gradient", 6, 6, "R G B R G B (top to bottom)"},
    {"noise", 6, 6, "SCALE OCTAVES AMOUNT R G B"},
    {"streaks", 6, 6, "SCALE_U SCALE_V AMOUNT R G B"},
    {"rings", 6, 6, "COUNT TURBULENCE AMOUNT R G B"},
    {"planks", 6, 6, "COUNT GAP VARIATION R G B"},
    {"bricks", 7, 7, "ROWS COLUMNS MORTAR VARIATION R G B"},
    {"spots", 6, 6, "SCALE THRESHOLD SOFTNESS R G B"},
    {"weave", 2, 2, "COUNT AMOUNT"},
    {"hline", 5, 5, "V WIDTH R G B"},
    {"vline", 5, 5, "U WIDTH R G B"},
    {"wave", 7, 7, "V AMPLITUDE FREQUENCY WIDTH R G B"},
    {"diagonal", 5, 5, "COUNT WIDTH R G B"},
    {"rect", 8, 8, "U0 V0 U1 V1 R G B A"},
    {"disc", 8, 8, "U V RADIUS SOFTNESS R G B A"},
    {"triangle", 10, 10, "U0 V0 U1 V1 U2 V2 R G B A"},
    {"ring", 8, 8, "U V RADIUS WIDTH R G B A"},
    {"line", 9, 9, "U0 V0 U1 V1 WIDTH R G B A"},
    {"arc", 10, 10, "U V RADIUS WIDTH FROM TO R G B A"},
    {"edge", 2, 2, "WIDTH AMOUNT"},
    {"radial", 2, 2, "INNER OUTER"},
    {"star", 3, 3, "RAYS SHARPNESS GLOW"},
    {"alphanoise", 3, 3, "SCALE OCTAVES AMOUNT"},
    {"glow", 4, 4, "RADIUS R G B"},
    {"premultiply", 0, 0, "(no numbers)"},
};

// The result is false in every case, so a caller can set the error and leave in one statement.
bool Fail(std::string& error, int line, const std::string& what)
{
    error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// The whole word must be used up: "0.5x" stops at the x and fails, and an empty word fails because
// end has not moved.
bool Number(const std::string& word, float& out)
{
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return end != word.c_str() && *end == '\0';
}

// Takes exactly one word: 7 passes, 7.5 fails because its cast gives 7, and a second word fails
// through the last read.
bool WholeNumber(std::istringstream& in, float least, float most, float& out)
{
    std::string word, rest;
    return in >> word && Number(word, out) && out == static_cast<int>(out) && out >= least && out <= most &&
           !(in >> rest);
}

}  // namespace

bool ParseTextureDescription(std::istream& in, TextureDescription& out, std::string& error)
{
    // Starts from the defaults, so nothing stays from an earlier use of the same object.
    out = TextureDescription();
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::istringstream words(text);
        std::string op;
        // Skipped lines are still counted, which keeps the line number in errors true to the file.
        // A # after the first word starts no comment and fails as a number.
        if (!(words >> op) || op[0] == '#')
            continue;
        if (op == "size") {
            float w = 0, h = 0;
            std::string sw, sh, rest;
            if (!(words >> sw >> sh) || !Number(sw, w) || !Number(sh, h) || (words >> rest))
                return Fail(error, line, "size needs a width and a height");
            // A power of two has one bit set, so 128 & 127 is 0 while 96 & 95 is 64. The range
            // tests come first to keep the casts within int.
            const bool power = w >= 4 && h >= 4 && w <= 1024 && h <= 1024 && w == static_cast<int>(w) &&
                               h == static_cast<int>(h) && (static_cast<int>(w) & (static_cast<int>(w) - 1)) == 0 &&
                               (static_cast<int>(h) & (static_cast<int>(h) - 1)) == 0;
            if (!power)
                return Fail(error, line, "size needs powers of two from 4 to 1024");
            // A later size line replaces an earlier one, even after layers, because the size is
            // used only when painting.
            out.width = static_cast<int>(w);
            out.height = static_cast<int>(h);
            continue;
        }
        if (op == "seed") {
            float seed = 0;
            if (!WholeNumber(words, 0, 1e6f, seed))
                return Fail(error, line, "seed needs a whole number from 0 to 1000000");
            out.seed = static_cast<unsigned>(seed);
            continue;
        }
        const LayerSpec* spec = nullptr;
        for (const LayerSpec& s : kLayers)
            if (op == s.op)
                spec = &s;
        if (!spec)
            return Fail(error, line, "unknown keyword \"" + op + "\"");
        TextureLayer layer;
        layer.op = op;
        layer.line = line;
        std::string word;
        while (words >> word) {
            float v = 0;
            if (!Number(word, v))
                return Fail(error, line, op + ": \"" + word + "\" is not a number");
            layer.args.push_back(v);
        }
        if (layer.args.size() < spec->least || layer.args.size() > spec->most)
            return Fail(error, line, op + " needs " + spec->usage);
        out.layers.push_back(layer);
    }
    if (out.layers.empty()) {
        error = "the description has no layer";
        return false;
    }
    return true;
}
