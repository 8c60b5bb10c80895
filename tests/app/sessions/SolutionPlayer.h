// A player's session over the game lab: an experiment's stored solution played through the mouse alone,
// as a player lays it. A part is dragged from the level's bar and put down with a click (flipped with its
// context menu's button); a belt, rope or cable is taken from the bar as its dummy, fixed with a press on
// the first connection point and finished with a press on the second; a fuze is taken from the bar and
// laid with a press at each of its points, the right button ending it. The points are found in the scene
// by the names the source gives them and pressed where they show in the window.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ExperimentSource.h"
#include "PlayerSession.h"

namespace sessions {

// The experiments of a lab's sources in the lab's order (their files' order).
std::vector<labsource::Experiment> ShippedExperiments(const std::string& lab);

class SolutionPlayer : public PlayerSession {
public:
    // A point of the level's bar entry of the template where the entry shows under the cursor.
    static Target BarEntry(const std::string& templateName);
    // A point of the board, on the plane (z = 0) the game's cursor moves on.
    static Target Board(float x, float y);
    // A button of the shown context menu.
    static Target ContextButton(const char* name);

protected:
    // Frames the experiment's run may take: its time allowance and a margin beyond it before the session
    // gives up on the run.
    static int RunFrames(const labsource::Experiment& experiment)
    {
        return static_cast<int>(experiment.timeAllowance / kFrameTime + 0.5) + kRunSlack;
    }

    // From the experiment's instructions through its solution and the run to the level-done dialog's next
    // button; the name of a solved experiment goes into the list. Shots are named after the prefix and the
    // experiment's number; with compareDone the level-done dialog's buttons (not its praise line, which is
    // drawn at random) are compared with the reference picture of that name.
    void Solve(const labsource::Experiment& experiment, int32_t level, std::vector<std::string>* solved,
               const std::string& shotPrefix, bool compareDone = false);
    // Waits for the experiment and closes the instructions it opens with.
    void WaitForExperiment(const labsource::Experiment& experiment, int32_t level);
    // Lays the solution's statements in turn; what the player could not lay fails the session with the
    // statement's line.
    void PlaySolution(const labsource::Experiment& experiment);

private:
    static constexpr int kRunSlack = 500;

    // The elements by the labels of the source: the scene's at the start, the placed parts as they are
    // put down.
    using Labels = std::map<std::string, MO*>;

    void Place(const labsource::Experiment& experiment, const labsource::Action& action);
    void Connect(const labsource::Experiment& experiment, const labsource::Action& action);
    void LayFuze(const labsource::Experiment& experiment, const labsource::Action& action);
    // Takes one unit of the bar entry onto the cursor with a click; fails when nothing rides on it then.
    void TakeFromBar(const labsource::Experiment& experiment, int line, const std::string& templateName);
    // Moves the cursor onto the connection point, to a spot where the point's element shows under the
    // cursor, and rests there.
    void PointAt(const labsource::Experiment& experiment, int line, const labsource::PointRef& ref);
    // Presses the button once and waits as a player's hand does before the next press.
    void PressOnce(int button);

    std::shared_ptr<Labels> m_pLabels = std::make_shared<Labels>();
};

}  // namespace sessions
