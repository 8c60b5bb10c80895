/*
 * Turns the text description of a model into a ModelDescription and computes where a part or tag
 * stands at a given frame. ParseDescription hands each line to a DescriptionReader, which picks a
 * handler by the first word, while a LineParser splits the line and words the errors. A part or
 * tag line becomes the current item, and the move, rotate, scale, key and uv lines after it change
 * that item, so the order of lines matters. Finish then checks what can only be judged once all
 * lines are read. FrameMatrix relies on the keys being sorted by frame, which KeyLine ensures.
 */
#include "Description.h"

#include "Shapes.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

// Reads one line from front to back and keeps its number for the error text.
class LineParser {
public:
    LineParser(const std::string& text, int line) : m_in(text), m_line(line) {}

    bool Word(std::string& out) { return static_cast<bool>(m_in >> out); }
    // The whole word has to be a number: "1.5x" is refused although strtof reads 1.5 from it. At
    // the end of the line out is left as it was.
    bool Float(float& out)
    {
        std::string word;
        if (!Word(word))
            return false;
        char* end = nullptr;
        out = std::strtof(word.c_str(), &end);
        return end != word.c_str() && *end == '\0';
    }
    bool Vector(Vec3& out) { return Float(out.x) && Float(out.y) && Float(out.z); }
    // Skips nothing but whitespace, so after a false answer the caller can go on reading, as the
    // collision box does for its optional angles.
    bool AtEnd()
    {
        m_in >> std::ws;
        return m_in.peek() == std::char_traits<char>::eof();
    }
    // Always returns false, so that a handler can report and leave in one statement.
    bool Fail(std::string& error, const std::string& what) const
    {
        error = "line " + std::to_string(m_line) + ": " + what;
        return false;
    }

private:
    std::istringstream m_in;
    int m_line;
};

// Clears ok on an unknown word but does not set it on a match, so a failure the caller has already
// noted survives.
UvMode ParseUvMode(const std::string& word, bool& ok)
{
    static const std::pair<const char*, UvMode> kModes[] = {{"auto", UvMode::kAuto},
                                                            {"planar", UvMode::kPlanar},
                                                            {"box", UvMode::kBox},
                                                            {"cylinder", UvMode::kCylinder},
                                                            {"sphere", UvMode::kSphere}};
    for (const auto& mode : kModes)
        if (word == mode.first)
            return mode.second;
    ok = false;
    return UvMode::kAuto;
}

// Writes straight into the caller's description, which has to outlive the reader. m_current is the
// part or tag that the following lines change; m_currentPart is set only while that item is a
// part.
class DescriptionReader {
public:
    explicit DescriptionReader(ModelDescription& out) : m_out(out) {}

    bool Line(const std::string& text, int line, std::string& error)
    {
        LineParser p(text, line);
        std::string word;
        // A '#' opens a comment only as the first character of the first word; in "frames 10 #
        // note" it is an extra word and the line is refused.
        if (!p.Word(word) || word[0] == '#')
            return true;
        if (word == "frames") {
            float n = 0;
            // The range is tested before the cast, so a value such as 1e20 is turned down before
            // it could overflow an int.
            if (!p.Float(n) || n < 1 || n > 10000 || n != static_cast<int>(n) || !p.AtEnd())
                return p.Fail(error, "frames needs a whole number from 1 to 10000");
            m_out.frames = static_cast<int>(n);
            return true;
        }
        if (word == "part")
            return Part(p, line, error);
        if (word == "tag")
            return Tag(p, line, error);
        if (word == "collision")
            return Collision(p, error);
        if (word == "move" || word == "rotate" || word == "scale")
            return Transform(p, word, error);
        if (word == "key")
            return KeyLine(p, error);
        if (word == "uv")
            return Uv(p, error);
        return p.Fail(error, "unknown keyword \"" + word + "\"");
    }

    // Repeats the key check because a later frames line may lower the count: a key at 15 accepted
    // under "frames 20" is refused here after "frames 10".
    bool Finish(std::string& error)
    {
        for (const auto& part : m_out.parts)
            if (!CheckKeys(part, error))
                return false;
        for (const auto& tag : m_out.tags)
            if (!CheckKeys(tag, error))
                return false;
        if (m_out.parts.empty()) {
            error = "the description has no part";
            return false;
        }
        return true;
    }

private:
    // Stores the arguments as they come; how many a shape needs is not checked here.
    bool Part(LineParser& p, int line, std::string& error)
    {
        PartDesc part;
        part.line = line;
        if (!p.Word(part.shape) || !IsShape(part.shape))
            return p.Fail(error,
                          "part needs a shape: box, cylinder, cone, sphere, torus, gear, extrude, helix or tube");
        float value = 0;
        while (p.Float(value))
            part.args.push_back(value);
        if (!p.AtEnd())
            return p.Fail(error, "part arguments must be numbers");
        // push_back may move the vector's elements, so both pointers are taken from the stored
        // copy after each push; a pointer kept from before could dangle.
        m_out.parts.push_back(part);
        m_current = &m_out.parts.back();
        m_currentPart = &m_out.parts.back();
        return true;
    }

    bool Tag(LineParser& p, int line, std::string& error)
    {
        TagDesc tag;
        tag.line = line;
        if (!p.Word(tag.name) || !p.AtEnd())
            return p.Fail(error, "tag needs one name");
        if (tag.name.size() > 15)
            return p.Fail(error, "tag names have at most 15 characters");
        m_out.tags.push_back(tag);
        m_current = &m_out.tags.back();
        // With no current part, a uv line after a tag is refused instead of changing the part
        // before it.
        m_currentPart = nullptr;
        return true;
    }

    // Collision shapes do not become the current item, so a move line after one still acts on the
    // last part or tag.
    bool Collision(LineParser& p, std::string& error)
    {
        std::string kind;
        p.Word(kind);
        if (kind == "sphere") {
            SphereDesc s;
            if (!p.Vector(s.center) || !p.Float(s.radius) || s.radius <= 0 || !p.AtEnd())
                return p.Fail(error, "collision sphere needs X Y Z and a positive radius");
            m_out.spheres.push_back(s);
            return true;
        }
        if (kind == "box") {
            BoxDesc b;
            if (!p.Vector(b.center) || !p.Vector(b.half) || b.half.x <= 0 || b.half.y <= 0 || b.half.z <= 0)
                return p.Fail(error, "collision box needs X Y Z and three positive half extents");
            // The rotation is all or nothing: after the half extents the line either ends or holds
            // exactly three angles.
            if (!p.AtEnd() && !(p.Vector(b.rotate) && p.AtEnd()))
                return p.Fail(error, "collision box rotation needs three angles");
            m_out.boxes.push_back(b);
            return true;
        }
        return p.Fail(error, "collision needs sphere or box");
    }

    bool Transform(LineParser& p, const std::string& word, std::string& error)
    {
        Vec3 v(0, 0, 0);
        if (!m_current)
            return p.Fail(error, word + " before any part or tag");
        if (!p.Vector(v) || !p.AtEnd())
            return p.Fail(error, word + " needs three numbers");
        const Mat4 m = word == "move"     ? builder::Translation(v)
                       : word == "rotate" ? builder::Rotation(v)
                                          : builder::Scaling(v);
        // Vectors are rows, so multiplying on the right applies each new line after the earlier
        // ones. "move 1 0 0" then "scale 2 2 2" takes the origin to x = 2; the other way round it
        // ends at x = 1.
        m_current->base = m_current->base * m;
        return true;
    }

    // Frames count from 0, so "frames 10" allows keys 0 to 9. An item the line does not name keeps
    // Key's initial value and is not taken over from the key before; an item named twice keeps the
    // last numbers.
    bool KeyLine(LineParser& p, std::string& error)
    {
        Key key;
        float frame = -1;
        if (!m_current)
            return p.Fail(error, "key before any part or tag");
        if (!p.Float(frame) || frame < 0 || frame >= m_out.frames || frame != static_cast<int>(frame))
            return p.Fail(error, "key needs a frame number below the frame count (frames comes first)");
        key.frame = static_cast<int>(frame);
        std::string word;
        while (p.Word(word)) {
            Vec3* target = word == "move"     ? &key.move
                           : word == "rotate" ? &key.rotate
                           : word == "scale"  ? &key.scale
                                              : nullptr;
            if (!target || !p.Vector(*target))
                return p.Fail(error, "key items are move, rotate or scale with three numbers");
        }
        auto& keys = m_current->keys;
        // Finds the first key at or after the new frame and inserts before it, so keys may be
        // written in any order: with 0 and 10 present, 5 goes between them. An equal frame is
        // refused, which keeps the frames strictly rising.
        auto at = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.frame >= key.frame; });
        if (at != keys.end() && at->frame == key.frame)
            return p.Fail(error, "two keys for frame " + std::to_string(key.frame));
        keys.insert(at, key);
        return true;
    }

    bool Uv(LineParser& p, std::string& error)
    {
        std::string mode;
        bool ok = p.Word(mode);
        if (!m_currentPart)
            return p.Fail(error, "uv belongs to a part");
        m_currentPart->uv = ParseUvMode(mode, ok);
        if (!ok)
            return p.Fail(error, "uv needs auto, planar, box, cylinder or sphere");
        float* values[] = {&m_currentPart->uvScale[0], &m_currentPart->uvScale[1], &m_currentPart->uvOffset[0],
                           &m_currentPart->uvOffset[1]};
        size_t n = 0;
        while (n < 4 && p.Float(*values[n]))
            ++n;
        // Half a pair is refused: "uv box 2 2 0.5" reads three numbers and fails, while "uv box 2
        // 2" sets the scale and leaves the offset.
        if (n == 1 || n == 3 || !p.AtEnd())
            return p.Fail(error, "uv takes a scale pair and an offset pair");
        return true;
    }

    // The message names the line of the part or tag, not that of the key.
    bool CheckKeys(const Placed& placed, std::string& error) const
    {
        for (const Key& key : placed.keys)
            if (key.frame >= m_out.frames) {
                error = "line " + std::to_string(placed.line) + ": a key lies beyond the frame count";
                return false;
            }
        return true;
    }

    ModelDescription& m_out;
    Placed* m_current = nullptr;
    PartDesc* m_currentPart = nullptr;
};

// Scales, then turns, then moves, so the scale and rotation act about the item's own origin and
// leave the move distance unchanged.
Mat4 KeyMatrix(const Key& k)
{
    return builder::Scaling(k.scale) * builder::Rotation(k.rotate) * builder::Translation(k.move);
}

}  // namespace

// The key's matrix comes before base, so the animation happens in the item's own space and is then
// placed. Frames up to the first key hold that key, and frames after the last hold the last.
Mat4 Placed::FrameMatrix(int frame) const
{
    if (keys.empty())
        return base;
    auto next = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.frame >= frame; });
    if (next == keys.begin())
        return KeyMatrix(keys.front()) * base;
    if (next == keys.end())
        return KeyMatrix(keys.back()) * base;
    const Key& a = *(next - 1);
    const Key& b = *next;
    // Here a.frame < frame <= b.frame, so the divisor is at least 1. With keys at 10 and 20 moving
    // x from 0 to 4, frame 15 gives t = 0.5 and x = 2.
    const float t = static_cast<float>(frame - a.frame) / static_cast<float>(b.frame - a.frame);
    Key mid;
    mid.move = vec3::Lerp(a.move, b.move, t);
    // Angles are blended one by one as plain numbers: 350 to 10 passes through 180 and does not
    // take the short way, while 0 to 360 makes a full turn.
    mid.rotate = vec3::Lerp(a.rotate, b.rotate, t);
    mid.scale = vec3::Lerp(a.scale, b.scale, t);
    return KeyMatrix(mid) * base;
}

// Clears out first, so nothing of an earlier description remains. Reading stops at the first
// fault, and out then holds what was read up to there.
bool ParseDescription(std::istream& in, ModelDescription& out, std::string& error)
{
    out = ModelDescription();
    DescriptionReader reader(out);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        // getline removes only the newline, so a line ending in CR LF can still carry the carriage
        // return.
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (!reader.Line(text, line, error))
            return false;
    }
    return reader.Finish(error);
}
