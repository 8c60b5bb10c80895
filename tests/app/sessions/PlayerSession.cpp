/*
 * Queues a player's actions as steps and plays them into the running program, at most one step a
 * frame. Calls such as Click, Type or WaitFor only add steps; nothing reaches the program until
 * Play runs it and RunFrame asks the current step, frame after frame, until it returns true.
 * Places are given as targets, functions that look up their screen point when a step asks, so a
 * window or object need not exist while the session is being written. What several calls of a step
 * share lives behind a shared pointer. Quit or CloseWindow must come last, as no step runs after
 * them.
 */
#include "PlayerSession.h"

#include <dinput.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "DeviceFixture.h"
#include "NoltKeys.h"
#include "app/DlgCreditsMenu.h"
#include "engine/gui/NoltListBox.h"
#include "engine/gui/NoltWnd.h"
#include "engine/render/Nolt3D.h"
#include "game/Game.h"
#include "game/MessageList.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "testing/InputTesting.h"
#include "testing/Win32Testing.h"

namespace sessions {

namespace {

// Frames a program may take to end after its quit.
const int kClosingFrames = 100;
// Frames between two clicks of a player: longer than the double-click time of the input (0.33 s).
const int kClickGap = 20;
// Frames a drag takes from the press to the release, moving a part of the way each frame.
const int kDragFrames = 8;

// The DirectInput code of a character on the US layout and whether it needs Shift; 0 for none.
BYTE KeyOf(char c, bool* shift)
{
    // DirectInput codes follow the rows of the keyboard, not the alphabet, so a letter's code has
    // to be looked up: 'c' - 'a' is 2, which picks DIK_C.
    static const BYTE kLetters[] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
                                    DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
                                    DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
    // Starts with DIK_0 so that c - '0' is the index, although the codes themselves run from 1 to
    // 9 with 0 after them.
    static const BYTE kDigits[] = {DIK_0, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9};
    *shift = (c >= 'A' && c <= 'Z') || c == '_';
    if (c >= 'a' && c <= 'z')
        return kLetters[c - 'a'];
    if (c >= 'A' && c <= 'Z')
        return kLetters[c - 'A'];
    if (c >= '0' && c <= '9')
        return kDigits[c - '0'];
    // The minus and the underscore share a key; only the Shift set above tells them apart.
    switch (c) {
        case ' ':
            return DIK_SPACE;
        case '-':
        case '_':
            return DIK_MINUS;
        case '.':
            return DIK_PERIOD;
        default:
            return 0;
    }
}

}  // namespace

void PlayerSession::SetUp()
{
    // An absolute path, taken before the base fixture sets up, so a later change of the working
    // directory does not move the pictures.
    m_BuildFolder = std::filesystem::current_path() / "sessions";
    std::filesystem::create_directories(m_BuildFolder);
    RealGameTreeTest::SetUp();
    platform::testing::ResetInputState();
}

void PlayerSession::TearDown()
{
    // A key or button still held when a session breaks off must not reach the next test.
    platform::testing::ResetInputState();
    RealGameTreeTest::TearDown();
}

// Runs the check once and goes on whatever it finds: an ASSERT in it leaves only the check itself,
// and the session's later steps still run.
void PlayerSession::Check(std::function<void(WatchedApp&)> check)
{
    Then([check](WatchedApp& app) {
        check(app);
        return true;
    });
}

void PlayerSession::Wait(int frames)
{
    // The count is shared because the stored step may be copied and its captures are const.
    // Wait(2) counts 2 to 1, then 1 to 0, and so takes two frames; Wait(0) still takes one, as
    // each step does.
    auto left = std::make_shared<int>(frames);
    Then([left](WatchedApp&) { return --*left <= 0; });
}

// Asks the condition once a frame, up to the given number of frames. Running out is reported as a
// failure, but the step then counts as done, so the session goes on and can still reach its quit.
void PlayerSession::WaitFor(const std::string& what, std::function<bool(WatchedApp&)> condition, int frames)
{
    auto left = std::make_shared<int>(frames);
    Then([=](WatchedApp& app) {
        if (condition(app))
            return true;
        if (--*left > 0)
            return false;
        ADD_FAILURE() << "still waiting for " << what << " after " << frames << " frames";
        return true;
    });
}

void PlayerSession::MoveTo(Target target)
{
    // The target gets 200 frames to show. After that the pointer stays where it was, and a press
    // that follows lands there.
    auto tries = std::make_shared<int>(200);
    Then([=](WatchedApp& app) {
        POINT at{0, 0};
        if (!target(app, &at)) {
            if (--*tries > 0)
                return false;
            ADD_FAILURE() << "a target of the session never showed";
            return true;
        }
        platform::testing::InjectMouseMoveTo(at.x, at.y);
        return true;
    });
}

// With a target that shows at once this takes 24 frames: one to move, one for the game to see the
// pointer there, two for press and release, and the gap of 20.
void PlayerSession::Click(Target target, int button)
{
    MoveTo(target);
    Wait(1);
    Press(button, 1);
    // A player's next click comes later than a double-click would.
    Wait(kClickGap);
}

void PlayerSession::DoubleClick(Target target)
{
    MoveTo(target);
    Wait(1);
    // Both clicks go out in four successive frames, with no gap between them, so that they fall
    // within the double-click time.
    Press(0, 2);
    Wait(kClickGap);
}

void PlayerSession::Press(int button, int times)
{
    // Press and release are separate steps: sent in the same frame, the button would never be down
    // for a game that looks once a frame.
    for (int i = 0; i < times; ++i) {
        Then([button](WatchedApp&) {
            platform::testing::InjectMouseButton(button, true);
            return true;
        });
        Then([button](WatchedApp&) {
            platform::testing::InjectMouseButton(button, false);
            return true;
        });
    }
}

void PlayerSession::Drag(Target from, Target to)
{
    // Filled when the press is played and read by the moves after it; while the steps are being
    // queued the point is not known yet.
    auto start = std::make_shared<POINT>();
    MoveTo(from);
    Wait(1);
    Then([start](WatchedApp& app) {
        POINT at{0, 0};
        // The path starts from where the game's input has the pointer, not from the target asked a
        // second time.
        app.GetInput()->GetMousePos(&at);
        *start = at;
        platform::testing::InjectMouseButton(0, true);
        return true;
    });
    // Moves in equal parts: from x 100 to 180 the pointer goes to 110, 120 and so on up to 180.
    // The end is asked anew each frame, so it may move during the drag. While it does not show,
    // the step repeats, and just the session's frame limit ends that wait.
    for (int i = 1; i <= kDragFrames; ++i) {
        Then([=](WatchedApp& app) {
            POINT end{0, 0};
            if (!to(app, &end))
                return false;
            platform::testing::InjectMouseMoveTo(start->x + (end.x - start->x) * i / kDragFrames,
                                                 start->y + (end.y - start->y) * i / kDragFrames);
            return true;
        });
    }
    // The game gets a frame with the button still down at the end point before the release.
    Wait(1);
    Then([](WatchedApp&) {
        platform::testing::InjectMouseButton(0, false);
        return true;
    });
    Wait(kClickGap);
}

// The game reads the keyboard's state once a frame: a key is held down for one frame and let go in the
// next, as a player's quickest stroke still spans a frame.
void PlayerSession::Key(BYTE dik)
{
    Then([dik](WatchedApp&) {
        platform::testing::InjectKey(dik, true);
        return true;
    });
    Then([dik](WatchedApp&) {
        platform::testing::InjectKey(dik, false);
        return true;
    });
}

void PlayerSession::Type(const std::string& text)
{
    for (char c : text) {
        bool shift = false;
        // The key is looked up while queuing, so a character without a key is reported before the
        // program runs.
        const BYTE dik = KeyOf(c, &shift);
        EXPECT_NE(dik, 0) << "no key types '" << c << "'";
        Then([=](WatchedApp&) {
            // Shift goes down before its character's key and up after it, within the same two
            // frames, so the next character starts without it.
            if (shift)
                platform::testing::InjectKey(DIK_LSHIFT, true);
            platform::testing::InjectKey(dik, true);
            return true;
        });
        Then([=](WatchedApp&) {
            platform::testing::InjectKey(dik, false);
            if (shift)
                platform::testing::InjectKey(DIK_LSHIFT, false);
            return true;
        });
    }
}

void PlayerSession::Shot(const std::string& name)
{
    Then([=](WatchedApp& app) {
        WriteShot(app, name, nullptr, 0);
        return true;
    });
}

void PlayerSession::ShotMatches(const std::string& name, std::function<RECT(WatchedApp&)> area, int tolerance)
{
    // The area is measured in the frame of the picture, when the window has its place.
    Then([=](WatchedApp& app) {
        const RECT rect = area(app);
        WriteShot(app, name, &rect, tolerance);
        return true;
    });
}

void PlayerSession::CloseWindow()
{
    Then([this](WatchedApp& app) {
        platform::testing::InjectWindowClose(app.GetWindow());
        m_bClosed = true;
        // Starting at the limit, the count in RunFrame goes straight to 101 and never equals 100,
        // so this way of closing does not raise the failure about a quit that did not end the
        // program.
        m_nClosingFrames = kClosingFrames;
        return true;
    });
}

void PlayerSession::WaitForMessage(const std::string& key)
{
    // The text is looked up by key in the running game, so the wait does not depend on the
    // wording. It is enough that a message contains it.
    WaitFor("the message of '" + key + "'", [key](WatchedApp& app) {
        const std::string text = app.m_pGame->Text(key.c_str());
        CMessageList* messages = app.m_pGame->GetMessageList();
        for (int32_t i = 0; messages && i < messages->GetCount(); ++i)
            if (std::string(messages->GetAt(i)->pText).find(text) != std::string::npos)
                return true;
        return false;
    });
}

void PlayerSession::WaitForStartScreen()
{
    WaitFor("the start screen", [](WatchedApp& app) {
        return app.m_pGame->m_bStartScreen && FindObject(app, "mo_startscreen_note_options");
    });
    Wait(5);
}

void PlayerSession::Quit()
{
    WaitForStartScreen();
    Click(SceneObject("mo_startscreen_note_quit"));
    // Not a Click: its closing gap would queue steps after the release, which would never be
    // played and which Play would report. The closing count stays at 0 here, so RunFrame gives the
    // program its 100 frames to end.
    MoveTo(Child([](WatchedApp& app) { return &app.m_DlgCreditsMenu; }, CDlgCreditsMenu::kQuitID));
    Wait(1);
    Then([](WatchedApp&) {
        platform::testing::InjectMouseButton(0, true);
        return true;
    });
    // The release ends the program in this frame.
    Then([this](WatchedApp&) {
        platform::testing::InjectMouseButton(0, false);
        m_bClosed = true;
        return true;
    });
}

int PlayerSession::Play()
{
    m_nNext = 0;
    m_nFrame = 0;
    m_nClosingFrames = 0;
    m_bClosed = false;
    // From the second call on, the previous program is ended first and the input cleared, so that
    // a test can queue a new session and start the program again on the same game tree.
    if (m_nRuns++ > 0) {
        EndApp();
        platform::testing::ResetInputState();
    }
    App().m_OnFrame = [this](WatchedApp& app, int, double) { RunFrame(app); };
    // The keys of the build, as the program's entry gives them: the shipped labs are read with them.
    App().SetLoaderKey(NOLT_LOADER_KEY);
    const int code = App().Run(nullptr, NOLT_SCRIPT_KEY, "");
    // Steps left over mean that the program ended too early. Clearing them lets the next Play
    // begin with its own steps.
    EXPECT_EQ(m_nNext, m_Steps.size()) << "the program ended before the session did";
    m_Steps.clear();
    return code;
}

void PlayerSession::RunFrame(WatchedApp& app)
{
    Advance(kFrameTime);
    ++m_nFrame;
    if (m_bClosed) {
        // A program that does not end on its quit is closed by the window manager's button.
        if (++m_nClosingFrames == kClosingFrames) {
            ADD_FAILURE() << "the program did not end after its quit";
            platform::testing::InjectWindowClose(app.GetWindow());
        }
        return;
    }
    if (m_nFrame > m_nMaxFrames) {
        ADD_FAILURE() << "the session ran out of frames at step " << m_nNext;
        // Skips the remaining steps, so that the window is closed below in this same frame and
        // Play does not report the same trouble twice.
        m_nNext = m_Steps.size();
    }
    // A step that returns false is called again in the next frame; one that returns true makes way
    // for the next step, which has to wait for the next frame.
    if (m_nNext < m_Steps.size() && m_Steps[m_nNext](app))
        ++m_nNext;
    // A session without a quit of its own ends here, by closing the window after its last step.
    if (m_nNext >= m_Steps.size() && !m_bClosed) {
        platform::testing::InjectWindowClose(app.GetWindow());
        m_bClosed = true;
        m_nClosingFrames = kClosingFrames;
    }
}

// What the last frame drew: the back buffer keeps it until the next frame draws.
void PlayerSession::WriteShot(WatchedApp& app, const std::string& name, const RECT* area, int tolerance)
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels = platform::testing::ReadBackBuffer(app.GetRenderer()->GetDevice(), &width, &height);
    for (uint32_t& pixel : pixels)
        pixel = Rgb(pixel) | 0xFF000000u;
    // Written before the comparison, so the whole picture is there to look at when the area does
    // not match.
    EXPECT_TRUE(WriteImage((m_BuildFolder / (name + ".png")).string(), width, height, pixels)) << name;
    if (!area)
        return;
    // An area that reaches beyond the back buffer is cut to it; one that lies wholly outside ends
    // up empty and fails below instead of comparing nothing.
    const RECT r{std::max<LONG>(area->left, 0), std::max<LONG>(area->top, 0), std::min<LONG>(area->right, width),
                 std::min<LONG>(area->bottom, height)};
    ASSERT_LT(r.left, r.right) << name;
    ASSERT_LT(r.top, r.bottom) << name;
    std::vector<uint32_t> cut;
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x)
            cut.push_back(pixels[static_cast<size_t>(y) * width + x]);
    ExpectMatchesReference(cut, r.right - r.left, r.bottom - r.top, "session_" + name, tolerance);
}

MO* PlayerSession::FindObject(WatchedApp& app, const char* name)
{
    // The menu's tree is searched before the game's, so a name found in both gives the menu's
    // object.
    CQORGame* game = app.m_pGame;
    MO* roots[] = {game ? game->m_pMenuRoot : nullptr, game ? game->m_pGameRoot : nullptr};
    for (MO* root : roots)
        if (MO* found = root ? root->FindByName(name, 0) : nullptr)
            return found;
    return nullptr;
}

POINT PlayerSession::Project(WatchedApp& app, const D3DXVECTOR3& world)
{
    IDirect3DDevice8* device = app.GetRenderer()->GetDevice();
    D3DXMATRIX view, projection, identity;
    D3DVIEWPORT8 viewport{};
    device->GetTransform(D3DTS_VIEW, &view);
    device->GetTransform(D3DTS_PROJECTION, &projection);
    device->GetViewport(&viewport);
    // The point is already in world space, so the world matrix must change nothing. Adding 0.5
    // below rounds to the nearest pixel: 319.6 becomes 320.
    D3DXMatrixIdentity(&identity);
    D3DXVECTOR3 screen(0, 0, 0);
    D3DXVec3Project(&screen, &world, &viewport, &projection, &view, &identity);
    return POINT{static_cast<LONG>(screen.x + 0.5f), static_cast<LONG>(screen.y + 0.5f)};
}

bool PlayerSession::PointOf(WatchedApp& app, MO* mo, POINT* at)
{
    M3DObject* object = mo ? mo->GetO(0) : nullptr;
    if (!object)
        return false;
    *at = Project(app, object->m_vWorldPos);
    return true;
}

// A negative margin shrinks the rectangle: -8 turns 100 to 300 into 108 to 292.
RECT PlayerSession::Around(const CNoltWnd* window, int margin)
{
    const RECT& r = window->GetScreenRect();
    return RECT{r.left - margin, r.top - margin, r.right + margin, r.bottom + margin};
}

// Keeps the pointer, not a copy of the name, so the name must live until the step is played, as a
// string literal does.
Target PlayerSession::SceneObject(const char* name)
{
    return [name](WatchedApp& app, POINT* at) { return PointOf(app, FindObject(app, name), at); };
}

// The fractions run from 0 at the left or top edge to 1 at the right or bottom one: 0.25 of a
// window from 100 to 300 is 150. A hidden window gives no point, which makes MoveTo wait for it.
Target PlayerSession::Window(std::function<CNoltWnd*(WatchedApp&)> window, float fx, float fy)
{
    return [=](WatchedApp& app, POINT* at) {
        CNoltWnd* shown = window(app);
        if (!shown || !shown->IsVisible())
            return false;
        const RECT& r = shown->GetScreenRect();
        *at = POINT{r.left + static_cast<LONG>((r.right - r.left) * fx),
                    r.top + static_cast<LONG>((r.bottom - r.top) * fy)};
        return true;
    };
}

Target PlayerSession::Child(std::function<CNoltWnd*(WatchedApp&)> dialog, int32_t id, float fx, float fy)
{
    return Window(
        [dialog, id](WatchedApp& app) -> CNoltWnd* {
            CNoltWnd* parent = dialog(app);
            return parent && parent->IsVisible() ? parent->GetChildByID(id) : nullptr;
        },
        fx, fy);
}

Target PlayerSession::ListRow(std::function<CNoltWnd*(WatchedApp&)> dialog, int32_t id, const std::string& part)
{
    // The copy belongs to the target, since the form below reads the text through a pointer when
    // the step is played.
    auto kept = std::make_shared<std::string>(part);
    return [dialog, id, kept](WatchedApp& app, POINT* at) { return ListRow(dialog, id, kept.get())(app, at); };
}

// Takes a pointer so that an earlier step can still fill in the text; the string must outlive the
// session's run.
Target PlayerSession::ListRow(std::function<CNoltWnd*(WatchedApp&)> dialog, int32_t id, const std::string* part)
{
    return [=](WatchedApp& app, POINT* at) {
        CNoltWnd* parent = dialog(app);
        auto* list = parent && parent->IsVisible() ? dynamic_cast<CNoltListBox*>(parent->GetChildByID(id)) : nullptr;
        if (!list)
            return false;
        int32_t index = 0;
        for (POSITION pos = list->GetItems().GetHeadPosition(); pos; ++index) {
            const CListBoxItem& item = list->GetItems().GetNext(pos);
            if (std::string(item.text.GetBuffer()).find(*part) == std::string::npos)
                continue;
            // Item 12 in a list scrolled to item 10 is row 2; with items 16 high and the list's
            // top at 100, the point is at 100 + 32 + 8 = 140. The first item containing the text
            // decides: if it is scrolled out of view there is no point, even when a later item
            // would match.
            const int32_t row = index - static_cast<int32_t>(list->GetFirstVisible());
            if (row < 0 || row >= list->GetRowCount())
                return false;
            const RECT& r = list->GetScreenRect();
            *at = POINT{(r.left + r.right) / 2, r.top + row * list->GetItemHeight() + list->GetItemHeight() / 2};
            return true;
        }
        return false;
    };
}

Target PlayerSession::Pixel(int x, int y)
{
    return [x, y](WatchedApp&, POINT* at) {
        *at = POINT{x, y};
        return true;
    };
}

}  // namespace sessions
