// The experiment source: the text an author writes for one experiment (README.md), read into its head,
// its locked scene, its bar and its solution. Reading checks the text only; whether a template or a
// connection point exists is checked where the experiment is built on the board.
#pragma once

#include <string>
#include <vector>

namespace labsource {

// A connection point of an element: "<label>.<point>", or "<label>.<point>:<n>" for the n-th point of
// that name.
struct PointRef {
    std::string label;
    std::string point;
    int index = 1;
};

// One point of a fuze: a connection point or a position on the board.
struct FuzePoint {
    bool isPoint = false;
    PointRef ref;
    float x = 0.0f;
    float y = 0.0f;
};

enum class ConnectorKind { kBelt, kRope, kCable };

// One statement of the scene or of the solution.
struct Action {
    enum Kind { kElement, kPlace, kTarget, kSwitch, kConnect, kFuze };
    Kind kind = kElement;
    int line = 0;
    std::string label;         // element, place, switch; target: the element
    std::string templateName;  // element, place
    std::string zone;          // target: the goal zone's label
    float x = 0.0f;
    float y = 0.0f;
    int turn = 0;
    bool flip = false;
    bool goal = false;
    bool switched = false;
    bool scaled = false;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    ConnectorKind connector = ConnectorKind::kBelt;
    PointRef a;
    PointRef b;
    std::vector<FuzePoint> fuze;
};

struct BarEntry {
    std::string templateName;
    int count = 0;
    bool switched = false;  // the pieces lie in the bar switched once (a candle lit, a lamp on)
    int line = 0;
};

struct Experiment {
    std::string file;  // for messages
    std::string name;
    std::string task;
    int timeAllowance = 100;
    int gravity = 0;     // 0 earth, 1 moon, 2 none
    int background = 1;  // index of the level's background table; 1 is concrete
    int freeGoals = 0;
    std::vector<Action> scene;
    std::vector<BarEntry> bar;
    std::vector<Action> solution;
};

constexpr int kMaxName = 79;
constexpr int kMaxTime = 3600;
constexpr int kMaxBarCount = 99;

// The background names in the order of the level's background table.
const std::vector<std::string>& BackgroundNames();

// Reads the text of one source. False with "file:line: reason" in error at the first fault.
bool ParseExperiment(const std::string& text, const std::string& file, Experiment& out, std::string& error);

// Reads a source file; false with the message when it cannot be read or is faulty.
bool LoadExperiment(const std::string& path, Experiment& out, std::string& error);

// "file:line: text".
std::string Where(const Experiment& experiment, int line, const std::string& text);

// A point as the source writes it: "<label>.<point>", with ":<n>" beyond the first of its name.
std::string PointText(const PointRef& ref);

// The bar's dummy that lays the connector: the player takes it from the bar to lay one.
const char* DummyOf(ConnectorKind kind);

}  // namespace labsource
