// A player's session with the real program: the application object runs over a copy of the game tree that
// the build makes, frame after frame as the program runs them, and a script of steps acts only through the
// injected keyboard and mouse, as SDL delivers a player's input. A step may read the scene or the dialogs
// to find where to click; it never calls into the game to carry anything out. Checkpoints write what the
// window shows into the build folder and compare the key ones with reference images.
#pragma once

#include <d3dx8math.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../RealGameTree.h"
#include "testing/Win32Testing.h"

class CNoltWnd;
class MO;

namespace sessions {

using real_tree::WatchedApp;

// Where a step acts, found anew at the frame it acts in; false when the target is not there (yet).
using Target = std::function<bool(WatchedApp&, POINT*)>;

class PlayerSession : public real_tree::RealGameTreeTest {
public:
    // ---- targets ----
    // The projected centre of a scene object found by name under the shown roots.
    static Target SceneObject(const char* name);
    // A point of a shown window's screen rectangle at those fractions of its width and height (the centre
    // by default); the function finds the window at that frame.
    static Target Window(std::function<CNoltWnd*(WatchedApp&)> window, float fx = 0.5f, float fy = 0.5f);
    // A point of child ID of a shown dialog.
    static Target Child(std::function<CNoltWnd*(WatchedApp&)> dialog, int32_t id, float fx = 0.5f, float fy = 0.5f);
    static Target Pixel(int x, int y);
    // The row of a shown dialog's list box (child ID) whose text holds the part; false while the row is not
    // in view.
    static Target ListRow(std::function<CNoltWnd*(WatchedApp&)> dialog, int32_t id, const std::string& part);
    // The same with the part known only when the step acts (read through the pointer then).
    static Target ListRow(std::function<CNoltWnd*(WatchedApp&)> dialog, int32_t id, const std::string* part);

    // ---- reading the scene ----
    // A scene object by name under the start screen's or the game's root; null when neither holds it.
    static MO* FindObject(WatchedApp& app, const char* name);
    // A world point in window pixels, as the device's current transforms put it.
    static POINT Project(WatchedApp& app, const D3DXVECTOR3& world);
    // Where the scene object's first 3D object shows in the window; false without one.
    static bool PointOf(WatchedApp& app, MO* mo, POINT* at);
    // The window's rectangle widened by the margin on every side.
    static RECT Around(const CNoltWnd* window, int margin);

protected:
    void SetUp() override;
    void TearDown() override;

    // Seconds of one frame: two fixed steps of the simulation.
    static constexpr double kFrameTime = 0.02;
    // Frames a run may last before the session gives up and closes the window, unless the session sets
    // its own budget.
    static constexpr int kMaxFrames = 6000;
    void SetMaxFrames(int frames) { m_nMaxFrames = frames; }

    // ---- the script ----
    // A step runs at the start of a frame's update and returns true when it is done; the next step
    // runs in the next frame.
    using Step = std::function<bool(WatchedApp&)>;
    void Then(Step step) { m_Steps.push_back(std::move(step)); }
    // Reads or checks something; always done at once.
    void Check(std::function<void(WatchedApp&)> check);
    void Wait(int frames);
    // Waits until the condition holds; after that many frames the session fails with the description.
    void WaitFor(const std::string& what, std::function<bool(WatchedApp&)> condition, int frames = 500);
    void MoveTo(Target target);
    // Moves there, presses and releases the button in the frames after.
    void Click(Target target, int button = 0);
    // Two clicks of the left button within the double-click time.
    void DoubleClick(Target target);
    // Presses the left button at one target, moves to the other in steps and releases it there.
    void Drag(Target from, Target to);
    // Holds the key down for one frame.
    void Key(BYTE dik);
    // A key stroke a character, each held for one frame: letters, digits, blanks, '-', '.' and '_' on
    // the US layout; capitals with Shift.
    void Type(const std::string& text);
    // Writes what the window shows as NAME.png into the build folder.
    void Shot(const std::string& name);
    // The same, and compares the rectangle the area gives (found at that frame) with the reference.
    void ShotMatches(const std::string& name, std::function<RECT(WatchedApp&)> area, int tolerance = 8);
    // The window manager's close button, as a player ends the program.
    void CloseWindow();
    // Waits until a message of the game's message line holds the text of the key.
    void WaitForMessage(const std::string& key);
    // Waits for the start screen and its notes.
    void WaitForStartScreen();
    // The start screen's quit note, then the quit button of the credits it opens: the program ends with
    // exit code 0.
    void Quit();

    // Runs the program until the script is done and the window closed; the exit code (1 for the closed
    // window). The script is empty afterwards and a later run starts a fresh application object over the
    // same game tree, as starting the program again does.
    int Play();

    int Frames() const { return m_nFrame; }

    // Presses and releases the button that many times where the cursor stands, one frame each.
    void Press(int button, int times);

private:
    void RunFrame(WatchedApp& app);
    void WriteShot(WatchedApp& app, const std::string& name, const RECT* area, int tolerance);

    ScopedKeyboardLayout m_Layout{platform::testing::LayoutUS()};
    std::filesystem::path m_BuildFolder;
    std::vector<Step> m_Steps;
    size_t m_nNext = 0;
    int m_nFrame = 0;
    int m_nMaxFrames = kMaxFrames;
    int m_nRuns = 0;
    int m_nClosingFrames = 0;
    bool m_bClosed = false;
};

}  // namespace sessions
