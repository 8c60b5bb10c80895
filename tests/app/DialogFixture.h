// The application started up over a small game tree whose GUI set holds the wooden skin and the menu
// font as the build painted them, at the design resolution 1024 x 768 and scale 1, with the
// desktop window on the root as start-up places it. Input is injected and routed with a fixed clock, the
// GUI is updated and drawn, and the drawn pixels can be read back.
#pragma once

#include <dinput.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DeviceFixture.h"
#include "TestSwitches.h"
#include "engine/gui/NoltDlg.h"
#include "game/GameTree.h"
#include "testing/InputTesting.h"

namespace dialogs {

using Notes = std::vector<std::pair<int32_t, int32_t>>;

// A window that records the notifications it receives, and whether the box that answered was already
// gone from its children at that moment.
class OwnerWnd : public CNoltWnd {
public:
    void OnNotify(int32_t id, int32_t code) override
    {
        notes.push_back({id, code});
        boxGoneWhenAnswered.push_back(GetChildByID(id) == nullptr);
    }
    Notes notes;
    std::vector<bool> boxGoneWhenAnswered;
};

class DialogTest : public game_tree::GameTreeTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs after the small tree is written and before the application starts up, for a test that puts
    // the built game's own layouts or texts in place.
    virtual void BeforeStartUp() {}
    // Puts the built game's file in place of the small tree's.
    static void UseBuilt(const std::string& file);

    CQORApp& Started() { return App(); }
    CWndDesktop& Desktop() { return App().m_Desktop; }
    // Polls the injected input with the next tick of a fixed clock, routes it, then updates the GUI (which
    // deletes the boxes that closed themselves).
    void Route();
    void MoveTo(int x, int y);
    void Click(int x, int y);
    void Key(BYTE dik);
    void Type(const char* keys);
    // The centre of a window's screen rectangle.
    static POINT Centre(const CNoltWnd* window);
    void ClickOn(const CNoltWnd* window) { Click(Centre(window).x, Centre(window).y); }
    // Draws the GUI over a plain backdrop and returns the pixels inside the rectangle.
    std::vector<uint32_t> Draw(const RECT& area);
    void ExpectLooksLike(const CNoltWnd* window, const std::string& name);
    // Lays a dialog out from the built game tree's layout "scripts/gui/NAME.vsc", puts it on the desktop
    // with the ID and scales it to 1; TakeAway hides it and takes it off the desktop again.
    void LayOut(CNoltDlg* dialog, const char* name, int32_t id);
    void TakeAway(CNoltWnd* dialog);

private:
    ScopedKeyboardLayout m_Layout{platform::testing::LayoutUS()};
    double m_dTime = 100.0;
};

}  // namespace dialogs
