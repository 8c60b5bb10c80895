/*
 * Writes a small game tree into the working directory, starts the application over it and drives
 * its GUI as a player would. SetUp puts the scripts and painted files in place before start-up,
 * and TearDown clears the static window state before the application is restarted. In between, the
 * input helpers inject into the platform layer and call Route, which polls, dispatches and updates
 * the windows. Draw renders the same root window and reads its pixels back, so a test can compare
 * what its input led to.
 */
#include "DialogFixture.h"

#include <filesystem>

#include "app/DeferredDestroy.h"
#include "engine/script/ValueScript.h"

namespace dialogs {

namespace {

const char* const kBuiltTree = NOLT_GAME_TREE;

// GUI resource names and the descriptions they are painted from.
const std::pair<const char*, const char*> kSkin[] = {
    {"TEXTURE_GUI_TOP_BKGND", "gui_background"},
    {"TEXTURE_GUI_BORDER_TOP", "gui_border_top"},
    {"TEXTURE_GUI_BORDER_BOTTOM", "gui_border_bottom"},
    {"TEXTURE_GUI_BORDER_LEFT", "gui_border_left"},
    {"TEXTURE_GUI_BORDER_RIGHT", "gui_border_right"},
    {"TEXTURE_GUI_TOP_LEFT", "gui_corner_a"},
    {"TEXTURE_GUI_TOP_RIGHT", "gui_corner_b"},
    {"TEXTURE_GUI_CAPTION", "gui_caption"},
    {"TEXTURE_GUI_CAPTION_MIDDLE", "gui_caption_middle"},
    {"TEXTURE_GUI_CONTROL_BORDER", "gui_control_border"},
    {"TEXTURE_GUI_CONTROL_BORDER_MIDDLE_H", "gui_control_border_middle_h"},
    {"TEXTURE_GUI_BUTTON", "gui_button"},
    {"TEXTURE_GUI_BUTTON_MIDDLE", "gui_button_middle"},
    {"TEXTURE_GUI_BUTTON_PRESSED", "gui_button_pressed"},
    {"TEXTURE_GUI_BUTTON_PRESSED_MIDDLE", "gui_button_pressed_middle"},
    {"TEXTURE_GUI_CONTROL_BLUE", "gui_control_blue"},
    {"TEXTURE_GUI_BOX_BORDER_CORNERS", "gui_box_border_corners"},
    {"TEXTURE_GUI_BOX_BORDER_H", "gui_box_border_h"},
    {"TEXTURE_GUI_BOX_BORDER_V", "gui_box_border_v"},
};

// The texts the dialogs look up, ordered so that no earlier name lies inside a later key.
const std::pair<const char*, const char*> kStrings[] = {
    {"Yes", "Yes"},
    {"No", "No"},
    {"OK", "OK"},
    {"Cancel", "Cancel"},
    {"experiment_named", "The experiment"},
    {"already_exsists_overwrite_q", "is already in the lab. Shall it be replaced?"},
    {"name_already_exsists", "Name in use"},
    {"already_exsists", "is already in the lab."},
    {"lab_saved", "Lab saved."},
    {"want_to_exit_q", "Leave this lab and go back to the start screen?"},
    {"exit_q", "Leave the lab"},
    {"Own_solution", "My solution"},
    {"Spoiler", "Show the solution"},
    {"credits_title", "Credits"},
    {"credits_game", "This game"},
    {"credits_graphics", "Graphics"},
    {"credits_tests", "Testing"},
    {"credits_physics", "Physics"},
    {"credits_platform", "Window, input, sound"},
    {"credits_images", "Pictures"},
    {"credits_audio", "Ogg Vorbis"},
    {"credits_lettering", "Lettering"},
    {"credits_thanks", "Thank you for playing!"},
    {"credits_back", "Back"},
};

// Builds one section of a value file, with CRLF line ends and a closing blank line that parts it
// from the next. The arguments go in unescaped, so a quote in one of them would end the value
// early.
std::string Section(const char* name, const char* type, const std::string& file)
{
    return std::string("[") + name + "]\r\nType = \"" + type + "\"\r\nFile = \"" + file + "\"\r\n\r\n";
}

// The skin as the texture builder painted it into the built game tree.
void CopyBuilt(const std::string& file) { std::filesystem::copy_file(std::string(kBuiltTree) + "/" + file, file); }

}  // namespace

// The ASSERT macros leave only this function: a derived SetUp carries on after a failed start-up
// here, though gtest then skips the test body.
void DialogTest::SetUp()
{
    GameTreeTest::SetUp();
    Write("scripts/config/sysinit.vsc", std::string(game_tree::kValueHeader) +
                                            "[System]\r\nAppName = \"Test\"\r\nResBaseX = 1024\r\nResBaseY = 768\r\n"
                                            "Width = 1024\r\nHeight = 768\r\n");
    Write("scripts/config/3dinit.vsc",
          std::string(game_tree::kValueHeader) + "[3DInit]\r\nWidth = 1024\r\nHeight = 768\r\nFullScreen = 0\r\n");
    // copy_file does not create folders, so both must exist before the first CopyBuilt.
    std::filesystem::create_directories("data/textures");
    std::filesystem::create_directories("data/fonts");
    // Copies and sections grow together, so each resource named in gui.vsc has its file. The row
    // for TEXTURE_GUI_BUTTON copies data/textures/gui_button.png and adds the section
    // [TEXTURE_GUI_BUTTON] pointing at it.
    std::string gui = game_tree::kValueHeader;
    for (const auto& piece : kSkin) {
        const std::string file = std::string("data/textures/") + piece.second + ".png";
        CopyBuilt(file);
        gui += Section(piece.first, "NOLT3D_GFX_TEXTURE", file);
    }
    CopyBuilt("data/fonts/menu.fnt");
    CopyBuilt("data/fonts/menu.png");
    gui += Section("FONT_MENU_FONT", "NOLT3D_GFX_FONT", "data/fonts/menu.fnt");
    gui += Section("FONT_MENU_TEXTURE", "NOLT3D_GFX_TEXTURE", "data/fonts/menu.png");
    Write("scripts/gfx/gui.vsc", gui);
    CopyBuilt("data/textures/light_glow.png");
    // The section name is a .tga path while the file behind it is a .png, so the two must not be
    // made equal by a tidy-up.
    Write("scripts/gfx/gfx.vsc",
          std::string(game_tree::kValueHeader) +
              Section("data/textures/light_glow.tga", "NOLT3D_GFX_TEXTURE", "data/textures/light_glow.png"));
    // Each entry becomes its key, an opening brace, the text and a closing brace on lines of their
    // own. The loop keeps the order of kStrings, on which the lookup depends.
    std::string strings;
    for (const auto& entry : kStrings)
        strings += std::string(entry.first) + "\n{\n" + entry.second + "\n}\n\n";
    Write("scripts/strings/main.txt", strings);

    // The whole tree is on disk by now, so an override can replace any of its files and start-up
    // still sees the replacement.
    BeforeStartUp();
    CQORApp& app = App();
    SetScriptKey("ab123456");
    // The qualified name picks the base class's Init without virtual dispatch. The application's
    // own Init() follows only if this returned 0.
    ASSERT_EQ(app.CNolt3DGame::Init(CQORApp::kIconResource), 0);
    SetScriptLog(app.GetLog());
    app.Init();
    ASSERT_TRUE(app.IsStartedUp());
    // Start-up has shown the desktop as child 0 of the root window, with the hidden long-lived dialogs (IDs 1
    // to 10) as its children; it gives it the focus back for every test.
    CWndDesktop& desktop = app.m_Desktop;
    ASSERT_EQ(desktop.GetParent(), app.GetRootWnd());
    ASSERT_EQ(desktop.GetLastChildID(), 10);
    CNoltWnd::SetFocusWindow(&desktop);
    platform::testing::ResetInputState();
}

// Overwriting is needed because the small tree may already hold the file; CopyBuilt lacks the
// option and throws when its target exists.
void DialogTest::UseBuilt(const std::string& file)
{
    std::filesystem::copy_file(std::string(kBuiltTree) + "/" + file, file,
                               std::filesystem::copy_options::overwrite_existing);
}

// Derived fixtures take their own dialogs off the desktop before they call this. Boxes waiting for
// deletion go first, then focus and capture are cleared, so that neither static outlives the
// windows that Restart takes down.
void DialogTest::TearDown()
{
    CDeferredDestroy::Flush();
    CNoltWnd::SetFocus(nullptr);
    CNoltWnd::SetCapture(nullptr);
    // Fails a test that leaves a modal window open, which would otherwise disturb the next one.
    EXPECT_EQ(CNoltWnd::GetModalDepth(), 0);
    Restart();
    platform::testing::ResetInputState();
    GameTreeTest::TearDown();
}

void DialogTest::Route()
{
    // The clock starts at 100, so the first poll is at 101 and the second at 102. Real time plays
    // no part, which keeps timing the same on every run.
    m_dTime += 1.0;
    NoltMiniInput* input = App().GetInput();
    input->Update(m_dTime);
    for (POSITION pos = input->GetEvents().GetHeadPosition(); pos;) {
        // The event is copied and pos moved on before dispatch, so the handler works on a local
        // object.
        CInputEvent event = input->GetEvents().GetNext(pos);
        App().GetRootWnd()->ProcessInput(&event);
    }
    App().GetRootWnd()->Update(0.01);
}

void DialogTest::MoveTo(int x, int y)
{
    platform::testing::InjectMouseMoveTo(x, y);
    Route();
}

// Move, press and release each get a Route of their own, so the windows are updated between them.
// From a fresh clock these fall at 101, 102 and 103; the press of a second Click comes at 105,
// three seconds after the first.
void DialogTest::Click(int x, int y)
{
    MoveTo(x, y);
    platform::testing::InjectMouseButton(0, true);
    Route();
    platform::testing::InjectMouseButton(0, false);
    Route();
}

// Press and release are polled in the same Route, so the key is up again on return.
void DialogTest::Key(BYTE dik)
{
    platform::testing::InjectKey(dik, true);
    platform::testing::InjectKey(dik, false);
    Route();
}

// Letters, digits and blanks of the US layout; capitals with Shift.
void DialogTest::Type(const char* keys)
{
    // DIK codes follow the place of a key on the keyboard, not the alphabet, so a letter is looked
    // up by its distance from 'a' or 'A': 'c' gives index 2, DIK_C.
    static const BYTE kLetters[] = {DIK_A, DIK_B, DIK_C, DIK_D, DIK_E, DIK_F, DIK_G, DIK_H, DIK_I,
                                    DIK_J, DIK_K, DIK_L, DIK_M, DIK_N, DIK_O, DIK_P, DIK_Q, DIK_R,
                                    DIK_S, DIK_T, DIK_U, DIK_V, DIK_W, DIK_X, DIK_Y, DIK_Z};
    // DIK_0 comes after DIK_9 in the codes, hence a table that starts with it.
    static const BYTE kDigits[] = {DIK_0, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9};
    for (const char* c = keys; *c; ++c) {
        const bool upper = *c >= 'A' && *c <= 'Z';
        if (upper) {
            // Shift goes down in an earlier Route than the letter and up in a later one, so a
            // capital takes three Routes and a small letter one.
            platform::testing::InjectKey(DIK_LSHIFT, true);
            Route();
        }
        // A character without a branch below presses nothing and raises no error, so the text
        // arrives shorter.
        if (*c >= 'a' && *c <= 'z')
            Key(kLetters[*c - 'a']);
        else if (upper)
            Key(kLetters[*c - 'A']);
        else if (*c >= '0' && *c <= '9')
            Key(kDigits[*c - '0']);
        else if (*c == ' ')
            Key(DIK_SPACE);
        else if (*c == '-')
            Key(DIK_MINUS);
        else if (*c == '.')
            Key(DIK_PERIOD);
        if (upper) {
            platform::testing::InjectKey(DIK_LSHIFT, false);
            Route();
        }
    }
}

POINT DialogTest::Centre(const CNoltWnd* window)
{
    const RECT& r = window->GetScreenRect();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Returns the pixels row by row from the top, exactly width times height of the area, even where
// it reaches past the back buffer. The buffer is read after EndScene with no Present in between.
std::vector<uint32_t> DialogTest::Draw(const RECT& area)
{
    IDirect3DDevice8* device = App().GetRenderer()->GetDevice();
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF304050, 1.0f, 0);
    App().GetRootWnd()->Render(&App());
    device->EndScene();
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> all = platform::testing::ReadBackBuffer(device, &width, &height);
    std::vector<uint32_t> cut;
    // The bounds are tested before the index is formed. Points outside give 0, while real pixels
    // have their alpha forced to 0xFF, so the two differ even on black.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            cut.push_back(x >= 0 && y >= 0 && x < width && y < height ? Rgb(all[y * width + x]) | 0xFF000000u : 0u);
    return cut;
}

// Widens the window's rectangle by 24 pixels on each side, so that its surroundings are compared
// too: a window of 400 x 200 needs a reference of 448 x 248.
void DialogTest::ExpectLooksLike(const CNoltWnd* window, const std::string& name)
{
    RECT area = window->GetScreenRect();
    area = RECT{area.left - 24, area.top - 24, area.right + 24, area.bottom + 24};
    ExpectMatchesReference(Draw(area), area.right - area.left, area.bottom - area.top, name, 8);
}

// The layout is read from the built tree, not the small one. If loading fails, the ASSERT returns
// before the dialog reaches the desktop. The caller keeps ownership and must call TakeAway before
// the dialog is destroyed.
void DialogTest::LayOut(CNoltDlg* dialog, const char* name, int32_t id)
{
    dialog->SetGame(&App());
    const std::string path = std::string(NOLT_GAME_TREE) + "/scripts/gui/" + name + ".vsc";
    ASSERT_EQ(dialog->LoadLayout(path.c_str()), 0) << path;
    Desktop().AddChild(dialog, id);
    dialog->SetScale(1.0f, 1.0f);
}

void DialogTest::TakeAway(CNoltWnd* dialog)
{
    dialog->Hide();
    Desktop().RemoveChildNode(Desktop().GetChildren().Find(dialog));
}

}  // namespace dialogs
