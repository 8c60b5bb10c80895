// Reading an experiment source line by line: every statement is checked word by word, numbers are read
// whole and finite, labels are defined before they are used.
#include "ExperimentSource.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace labsource {

namespace {

// Bounds everything ReadFloat reads, in both directions: positions, scales and free fuze points.
constexpr float kLargestCoordinate = 100.0f;
constexpr int kLargestTurn = 64;
constexpr int kLargestFreeGoals = 99;
constexpr int kLargestPointIndex = 32;

// Splits at any white space, so the carriage return of a CRLF line does not stick to the last
// word.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// The text after the first word, blanks around it trimmed.
std::string Rest(const std::string& line)
{
    // Skips the indentation and the keyword, then the blanks after it. "  name  Two balls " gives
    // "Two balls"; blanks inside the text stay as they are, which Words could not preserve.
    size_t at = line.find_first_not_of(" \t");
    at = line.find_first_of(" \t", at);
    if (at == std::string::npos)
        return "";
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos)
        return "";
    const size_t end = line.find_last_not_of(" \t\r");
    return line.substr(at, end - at + 1);
}

// out changes only on success.
bool ReadFloat(const std::string& word, float& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(word.c_str(), &end);
    // The end check refuses trailing characters such as "1.5x". The finiteness check is needed
    // because strtod accepts "inf" and "nan" without setting errno.
    if (errno != 0 || *end != 0 || !std::isfinite(value) || std::fabs(value) > kLargestCoordinate)
        return false;
    out = static_cast<float>(value);
    return true;
}

// Base 10 is fixed, so "010" is ten, not octal. The bounds low and high are both allowed, and out
// changes only on success.
bool ReadInt(const std::string& word, int low, int high, int& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(word.c_str(), &end, 10);
    // The range is checked on the long, before the cast could lose anything.
    if (errno != 0 || *end != 0 || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Letters, digits and "_", at most that long.
bool IsWord(const std::string& word, size_t longest)
{
    if (word.empty() || word.size() > longest)
        return false;
    for (char c : word)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// Labels contain neither "." nor ":", which is what lets Point split a reference at these
// characters.
bool IsLabel(const std::string& word) { return IsWord(word, 40); }

bool IsTemplateName(const std::string& word) { return IsWord(word, 60); }

// The reader of one file: the statements in order, the labels defined so far.
class Reader {
public:
    // Both references are kept, so the experiment and the error text must outlive the reader.
    Reader(Experiment& out, std::string& error) : m_Out(out), m_Error(error) {}

    // Handles one statement and returns false with the error set. The 'solution' line divides the
    // file: before it come head, element, target and bar statements, after it place and switch.
    // Connect and fuze are allowed on both sides and go into the list of the current part.
    bool Line(const std::string& line, int number)
    {
        m_nLine = number;
        const std::vector<std::string> w = Words(line);
        // Blank lines and comments count as read. Words yields no empty word, so w[0][0] exists.
        if (w.empty() || w[0][0] == '#')
            return true;
        const std::string& key = w[0];
        // The assignment doubles as the result: it enters the solution part and returns true.
        if (key == "solution")
            return w.size() == 1 ? (m_bSolution ? Fail("a second 'solution' line") : (m_bSolution = true))
                                 : Fail("'solution' stands alone on its line");
        if (!m_bSolution) {
            if (key == "name" || key == "task" || key == "time" || key == "gravity" || key == "background" ||
                key == "free-goals")
                return Head(key, line, w);
            if (key == "element")
                return Element(w, false);
            if (key == "target")
                return TargetLine(w);
            if (key == "bar")
                return Bar(w);
        } else {
            if (key == "place")
                return Element(w, true);
            if (key == "switch")
                return Switch(w);
        }
        if (key == "connect")
            return Connect(w);
        // Gets the raw line, not the words, because "->" may stand without blanks around it.
        if (key == "fuze")
            return FuzeLine(line);
        // A known statement in the wrong part ends here too, so 'place' before the solution is
        // reported as unknown.
        return Fail("unknown statement '" + key + "'" + (m_bSolution ? " in the solution" : ""));
    }

    bool Finish()
    {
        m_nLine = 0;
        if (m_Out.name.empty())
            return Fail("the experiment has no 'name'");
        if (m_Out.task.empty())
            return Fail("the experiment has no 'task'");
        if (!m_bSolution)
            return Fail("the experiment has no 'solution'");
        return true;
    }

private:
    // Returns false so that a caller can report and leave in one return statement.
    bool Fail(const std::string& text)
    {
        m_Error = Where(m_Out, m_nLine, text);
        return false;
    }

    // Handles the statements about the experiment as a whole. A second name is refused and task
    // lines add up, while for the others a later line replaces the earlier value.
    bool Head(const std::string& key, const std::string& line, const std::vector<std::string>& w)
    {
        const std::string rest = Rest(line);
        if (key == "name") {
            if (!m_Out.name.empty())
                return Fail("a second 'name'");
            // The size is counted in bytes, so a character encoded in several bytes uses up more
            // of the limit.
            if (rest.empty() || rest.size() > static_cast<size_t>(kMaxName))
                return Fail("the name needs 1 to 79 characters");
            m_Out.name = rest;
            return true;
        }
        if (key == "task") {
            if (rest.empty())
                return Fail("'task' needs a text");
            // Several task lines form one text: "task Light the fuse" and "task Then wait" are
            // joined by a line break.
            m_Out.task += (m_Out.task.empty() ? "" : "\n") + rest;
            return true;
        }
        // Comes after name and task, whose free text may have any number of words.
        if (w.size() != 2)
            return Fail("'" + key + "' takes one value");
        // On success the right side is skipped; otherwise Fail supplies both the message and the
        // false.
        if (key == "time")
            return ReadInt(w[1], 1, kMaxTime, m_Out.timeAllowance) || Fail("the time is whole seconds, 1 to 3600");
        if (key == "free-goals")
            return ReadInt(w[1], 0, kLargestFreeGoals, m_Out.freeGoals) || Fail("'free-goals' takes 0 to 99");
        if (key == "gravity") {
            // The position in this list is the stored value: earth 0, moon 1, none 2. Reordering
            // the names changes what is stored.
            const char* const kinds[] = {"earth", "moon", "none"};
            for (int i = 0; i < 3; ++i)
                if (w[1] == kinds[i])
                    return (m_Out.gravity = i), true;
            return Fail("gravity is earth, moon or none");
        }
        const std::vector<std::string>& names = BackgroundNames();
        // Stores the index into BackgroundNames, not the name.
        for (size_t i = 0; i < names.size(); ++i)
            if (w[1] == names[i])
                return (m_Out.background = static_cast<int>(i)), true;
        return Fail("unknown background '" + w[1] + "'");
    }

    bool NewLabel(const std::string& label)
    {
        if (!IsLabel(label))
            return Fail("'" + label + "' is no label (letters, digits and _)");
        // insert reports through second whether the label was new, so test and registration are
        // one step.
        if (!m_Labels.insert(label).second)
            return Fail("the label '" + label + "' is used twice");
        return true;
    }

    // Labels enter the set as their lines are read, so a reference to an element further down
    // fails.
    bool KnownLabel(const std::string& label)
    {
        return m_Labels.count(label) ? true : Fail("no element is labelled '" + label + "' before this line");
    }

    // element|place <label> <template> at <x> <y> [options]
    bool Element(const std::vector<std::string>& w, bool placed)
    {
        // Built locally and appended at the end, so a line with an error adds no action.
        Action a;
        a.kind = placed ? Action::kPlace : Action::kElement;
        a.line = m_nLine;
        // Six words are the fixed part; this check makes w[1] to w[5] valid below.
        if (w.size() < 6 || w[3] != "at")
            return Fail("write '" + w[0] + " <label> <template> at <x> <y> ...'");
        if (!NewLabel(w[1]))
            return false;
        if (!IsTemplateName(w[2]))
            return Fail("'" + w[2] + "' is no template name");
        a.label = w[1];
        a.templateName = w[2];
        if (!ReadFloat(w[4], a.x) || !ReadFloat(w[5], a.y))
            return Fail("the position is two numbers");
        // Options may come in any order. The value of an option is consumed by moving i forward,
        // and an option whose values are missing falls through to the last branch.
        for (size_t i = 6; i < w.size(); ++i) {
            const std::string& o = w[i];
            if (o == "turn" && i + 1 < w.size()) {
                if (!ReadInt(w[++i], -kLargestTurn, kLargestTurn, a.turn))
                    return Fail("'turn' takes a whole number of steps, -64 to 64");
            } else if (o == "flip") {
                // Turn and flip are open to placed elements as well; goal, switch and scale belong
                // to the scene and count as unknown after 'place'.
                a.flip = true;
            } else if (o == "goal" && !placed) {
                a.goal = true;
            } else if (o == "switch" && !placed) {
                a.switched = true;
            } else if (o == "scale" && !placed && i + 2 < w.size()) {
                a.scaled = true;
                // Zero is refused along with negative numbers; the upper bound comes from
                // ReadFloat.
                if (!ReadFloat(w[i + 1], a.scaleX) || !ReadFloat(w[i + 2], a.scaleY) || a.scaleX <= 0 || a.scaleY <= 0)
                    return Fail("'scale' takes two positive numbers");
                // Steps over both numbers, which would otherwise be read as options.
                i += 2;
            } else {
                return Fail("unknown or incomplete option '" + o + "'");
            }
        }
        (placed ? m_Out.solution : m_Out.scene).push_back(a);
        return true;
    }

    // Both labels must already be defined, so the target line follows the two elements it joins.
    // It is reached only before the solution, hence the fixed list.
    bool TargetLine(const std::vector<std::string>& w)
    {
        if (w.size() != 3)
            return Fail("write 'target <label> <zone label>'");
        if (!KnownLabel(w[1]) || !KnownLabel(w[2]))
            return false;
        if (w[1] == w[2])
            return Fail("an element cannot be its own target");
        Action a;
        a.kind = Action::kTarget;
        a.line = m_nLine;
        a.label = w[1];
        a.zone = w[2];
        m_Out.scene.push_back(a);
        return true;
    }

    // Reached only in the solution part. The label may come from the scene or from a 'place' line
    // above, since both share one set.
    bool Switch(const std::vector<std::string>& w)
    {
        if (w.size() != 2)
            return Fail("write 'switch <label>'");
        if (!KnownLabel(w[1]))
            return false;
        Action a;
        a.kind = Action::kSwitch;
        a.line = m_nLine;
        a.label = w[1];
        m_Out.solution.push_back(a);
        return true;
    }

    bool Bar(const std::vector<std::string>& w)
    {
        BarEntry entry;
        entry.line = m_nLine;
        if (w.size() < 3 || w.size() > 4 || !IsTemplateName(w[1]) || (w.size() == 4 && w[3] != "switched"))
            return Fail("write 'bar <template> <count> [switched]'");
        // The fourth word was checked above, so its presence alone decides.
        entry.switched = w.size() == 4;
        if (!ReadInt(w[2], 1, kMaxBarCount, entry.count))
            return Fail("the count is 1 to 99");
        entry.templateName = w[1];
        m_Out.bar.push_back(entry);
        return true;
    }

    // Splits "crate.top:2" into label "crate", point "top" and index 2; without ":2" the index is
    // 1. The label has to be known at this line.
    bool Point(const std::string& word, PointRef& out)
    {
        const size_t dot = word.find('.');
        // Refuses a missing dot, an empty label and an empty point.
        if (dot == std::string::npos || dot == 0 || dot + 1 == word.size())
            return Fail("'" + word + "' is no point: write <label>.<point>");
        out.label = word.substr(0, dot);
        out.point = word.substr(dot + 1);
        out.index = 1;
        const size_t colon = out.point.find(':');
        if (colon != std::string::npos) {
            // The number is read before the erase below cuts it off together with the colon.
            if (!ReadInt(out.point.substr(colon + 1), 1, kLargestPointIndex, out.index))
                return Fail("'" + word + "': the number after ':' counts the points of that name, from 1");
            out.point.erase(colon);
        }
        // Also catches what the split let through: "a.b.c" leaves "b.c" with a dot in it, "a.:2"
        // leaves an empty name.
        if (!IsLabel(out.point) || out.point.size() > 15)
            return Fail("'" + out.point + "' is no point name");
        return KnownLabel(out.label);
    }

    bool Connect(const std::vector<std::string>& w)
    {
        Action a;
        a.kind = Action::kConnect;
        a.line = m_nLine;
        if (w.size() != 4)
            return Fail("write 'connect belt|rope|cable <label>.<point> <label>.<point>'");
        if (w[1] == "belt")
            a.connector = ConnectorKind::kBelt;
        else if (w[1] == "rope")
            a.connector = ConnectorKind::kRope;
        else if (w[1] == "cable")
            a.connector = ConnectorKind::kCable;
        else
            return Fail("a connection is a belt, a rope or a cable");
        // The points are read from left to right, so the error names the first bad one.
        if (!Point(w[2], a.a) || !Point(w[3], a.b))
            return false;
        // Compares labels only, so two different points of one element are refused too.
        if (a.a.label == a.b.label)
            return Fail("a connection joins two different elements");
        (m_bSolution ? m_Out.solution : m_Out.scene).push_back(a);
        return true;
    }

    // fuze <point> -> <point> ..., each point "<label>.<point>" or "<x> <y>".
    bool FuzeLine(const std::string& line)
    {
        Action a;
        a.kind = Action::kFuze;
        a.line = m_nLine;
        std::string rest = Rest(line);
        size_t at = 0;
        // Cuts the text at each arrow. In "bomb.tip -> 3 4" the arrow is at 9: the first piece
        // holds one word, a named point; reading goes on at 11 and finds two words, a position. An
        // empty piece, as after a trailing arrow, has no words and is an error.
        while (true) {
            const size_t arrow = rest.find("->", at);
            const std::vector<std::string> w =
                Words(rest.substr(at, arrow == std::string::npos ? std::string::npos : arrow - at));
            FuzePoint p;
            if (w.size() == 1) {
                p.isPoint = true;
                if (!Point(w[0], p.ref))
                    return false;
            } else if (w.size() != 2 || !ReadFloat(w[0], p.x) || !ReadFloat(w[1], p.y)) {
                return Fail("a fuze point is <label>.<point> or <x> <y>, points separated by ->");
            }
            a.fuze.push_back(p);
            // No arrow was found, so this piece was the last.
            if (arrow == std::string::npos)
                break;
            at = arrow + 2;
        }
        // A single point without an arrow passes the loop and is caught here.
        if (a.fuze.size() < 2)
            return Fail("a fuze needs at least two points");
        (m_bSolution ? m_Out.solution : m_Out.scene).push_back(a);
        return true;
    }

    Experiment& m_Out;
    std::string& m_Error;
    // Shared by scene and solution, so a placed element cannot reuse a label of the scene.
    std::set<std::string> m_Labels;
    // Set once and never cleared: it selects the list for connections and fuzes and tells Finish
    // that the line was there.
    bool m_bSolution = false;
    // Copied into each action and bar entry, so that later messages can point to the source line.
    int m_nLine = 0;
};

}  // namespace

// Head stores positions in this list, so the order is part of the data: "bricks" is 0, "metal3" is
// 13. Insert a name before the end and the numbers after it shift.
const std::vector<std::string>& BackgroundNames()
{
    static const std::vector<std::string> names = {"bricks", "concrete", "paper", "wall_paper", "metal",
                                                   "schist", "cork",     "pool",  "dungeon",    "ingrain",
                                                   "marble", "moon",     "space", "metal3"};
    return names;
}

std::string Where(const Experiment& experiment, int line, const std::string& text)
{
    return experiment.file + (line > 0 ? ":" + std::to_string(line) : "") + ": " + text;
}

// Writes a reference back in the form Point reads; index 1 is left out because it is the default
// there.
std::string PointText(const PointRef& ref)
{
    return ref.label + "." + ref.point + (ref.index > 1 ? ":" + std::to_string(ref.index) : "");
}

const char* DummyOf(ConnectorKind kind)
{
    switch (kind) {
        case ConnectorKind::kBelt:
            return "tmo_belt_dummy";
        case ConnectorKind::kRope:
            return "tmo_rope_dummy";
        case ConnectorKind::kCable:
            return "tmo_power_plug_dummy";
    }
    // Reached only by a value outside the three kinds.
    return "";
}

bool ParseExperiment(const std::string& text, const std::string& file, Experiment& out, std::string& error)
{
    // Clears what an earlier call left. The file name must be set before the first error, since
    // Where reads it from out. After a failure out holds the statements read so far.
    out = Experiment();
    out.file = file;
    Reader reader(out, error);
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // ReadFloat and ReadInt take a zero byte for the end of a word, so "5" followed by a zero
        // and more text would pass as 5. Such lines are refused before they are split.
        for (char c : line)
            if (c == 0)
                return (error = Where(out, number, "the line holds a zero byte")), false;
        if (!reader.Line(line, number))
            return false;
    }
    return reader.Finish();
}

bool LoadExperiment(const std::string& path, Experiment& out, std::string& error)
{
    // Binary mode leaves the bytes as they are, including carriage returns, which Words and Rest
    // treat as blanks at a line's end.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // An empty file goes through as empty text and is reported by Finish as having no name.
    return ParseExperiment(text.str(), path, out, error);
}

}  // namespace labsource
