// A small game tree for the tests of the game logic and the application: a scratch folder the test
// runs in, with the settings, scripts and scene objects the game reads, each replaceable by the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "TestFiles.h"
#include "app/QORApp.h"
#include "engine/frame/Proto.h"
#include "game/Game.h"

namespace game_tree {

const char* const kLoaderKey = "abcdefghij0123456789";
const char* const kPlain = "//#NOLT_SCRIPT#\n";
const char* const kValueHeader = "# NOLT Software Value Script\r\n\r\n";

// The named scene objects of the game, with the children the game uses of them.
inline std::string CompleteElements()
{
    return std::string(kPlain) +
           "TEMPLATES\n{\n\ttmo_power_plug\n\t{\n\t}\n\ttmo_hammer\n\t{\n\t\ttmo_hammer_hammer\n\t\t{\n\t\t}\n\t}\n}\n"
           "mo_game\n{\n\ttmo_element_bars_pult\n\t{\n\t}\n\tlevel\n\t{\n\t\tlevel_elements\n\t\t{\n\t\t}\n"
           "\t\tlevel_bar\n\t\t{\n\t\t}\n\t}\n}\n"
           "mo_menu\n{\n}\n"
           "element_bars\n{\n\tPOSREL 1 2 3\n\ttmo_belt_flag\n\t{\n\t}\n}\n"
           "element_bars_tabs\n{\n}\n"
           "mo_gui_menu_context\n{\n\tVALF 2\n\tb0\n\t{\n\t}\n\tb1\n\t{\n\t}\n\tb2\n\t{\n\t}\n\tb3\n\t{\n\t}\n}\n"
           "mo_element_symbol\n{\n\t3DO to_symbol\n\t{\n\t}\n}\n"
           "cursor\n{\n\tselection\n\t{\n\t}\n}\n"
           "camera_look_at\n{\n}\n"
           "tmo_pult_buttonboard\n{\n}\n"
           "tmo_element_bars_oscillator\n{\n}\n"
           "tmo_element_bars_signal\n{\n\t3DO to_a\n\t{\n\t}\n\t3DO to_b\n\t{\n\t}\n\t3DO to_c\n\t{\n\t}\n"
           "\tlamp\n\t{\n\t}\n}\n"
           "mo_element_bars_plank_bottom\n{\n}\n"
           "mo_level_bar_plank\n{\n}\n"
           "mo_dummy_borders\n{\n}\n"
           "mo_switch_editor_game\n{\n}\n"
           "mo_button_scroll_up\n{\n}\n"
           "mo_button_scroll_down\n{\n}\n"
           "mo_prof\n{\n\tPOSREL 4 5 6\n}\n"
           "mo_certificate\n{\n}\n"
           "mo_highscore\n{\n}\n"
           "mo_score_level\n{\n}\n"
           "mo_score_level_bonus\n{\n}\n"
           "mo_score\n{\n}\n"
           "mo_element_count\n{\n}\n";
}

// One split-flap digit: upper half, lower half and leaf.
inline std::string DigitScript()
{
    return std::string(kPlain) + "mo_digit\n{\n\t3DO to_upper\n\t{\n\t}\n\t3DO to_lower\n\t{\n\t}\n\t3DO to_leaf\n"
                                 "\t{\n\t}\n}\n";
}

// The layout scripts of the nine dialogs that start-up loads, each placing its dialog with one button.
const char* const kDialogLayouts[] = {"optionmenu", "creditsmenu",   "chooselevel", "labchoose", "fileopen",
                                      "memobox",    "levelproperty", "leveldone",   "startlevel"};
inline std::string DialogLayout()
{
    return std::string(kValueHeader) +
           "[Dialog]\r\nRectX = 100\r\nRectY = 100\r\nRectW = 300\r\nRectH = 200\r\nName = \"Test\"\r\n\r\n"
           "[Close]\r\nClass = \"CNoltButton\"\r\nID = 1\r\nRectX = 10\r\nRectY = 150\r\nRectW = 100\r\n"
           "RectH = 32\r\nName = \"OK\"\r\n";
}

// Runs the test inside a new folder holding a complete small game tree, and leaves it afterwards.
class GameTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        m_Previous = here;
        ASSERT_EQ(chdir(m_Dir.Path().c_str()), 0);
        for (const char* folder : {"scripts/config", "scripts/gfx", "scripts/shaders", "scripts/strings",
                                   "scripts/elements", "scripts/sound", "scripts/gui", "data/labs"})
            std::filesystem::create_directories(folder);
        Write("scripts/config/sysinit.vsc", std::string(kValueHeader) + "[System]\r\nAppName = \"Test\"\r\n");
        Write("scripts/config/3dinit.vsc", std::string(kValueHeader) + "[3DInit]\r\n");
        Write("scripts/gfx/gui.vsc", kValueHeader);
        Write("scripts/gfx/gfx.vsc", kValueHeader);
        Write("scripts/shaders/shaders.shd", "");
        std::string strings;
        for (const auto& entry :
             {std::make_pair("could_not_be_load", "could not be loaded"),
              std::make_pair("successfully_imported", "imported"), std::make_pair("importing_failed", "not imported"),
              std::make_pair("successfully_exported", "exported"), std::make_pair("exporting_failed", "not exported"),
              std::make_pair("experiment_deleted", "deleted"), std::make_pair("tmo_crate", "Crate"),
              std::make_pair("fixed_belt", "Belt")})
            strings += std::string(entry.first) + "\n{\n" + entry.second + "\n}\n\n";
        Write("scripts/strings/main.txt", strings);
        Write("scripts/elements/elements.fsc", CompleteElements());
        Write("scripts/elements/menu_pipes.fsc",
              std::string(kPlain) + "mo_startmenu_gears\n{\n\tg0\n\t{\n\t}\n\tg1\n\t{\n\t}\n}\n");
        for (const char* name : kDialogLayouts)
            Write(std::string("scripts/gui/") + name + ".vsc", DialogLayout());
        for (const char* name : {"FlipCounterNumber.fsc", "FlipCounterNumber_r.fsc", "FlipCounterNumber_small.fsc"})
            Write(std::string("scripts/elements/") + name, DigitScript());
    }
    void TearDown() override { ASSERT_EQ(chdir(m_Previous.c_str()), 0); }

    static void Write(const std::string& path, const std::string& text) { test_files::Write(path, text); }
    static std::string Read(const std::string& path) { return test_files::Read(path); }

    // An application object with its log open in the tree, the loader key and the settings' defaults, but
    // without window or renderer.
    CQORApp& App()
    {
        if (!m_pApp) {
            m_pApp.reset(new CQORApp());
            m_pApp->GetLog()->Open("game.log");
            m_pApp->SetLoaderKey(kLoaderKey);
            std::snprintf(m_pApp->UserName, sizeof m_pApp->UserName, "%s", "Tester");
            std::snprintf(m_pApp->LabNameGame, sizeof m_pApp->LabNameGame, "%s", "game");
            std::snprintf(m_pApp->LabNameEditor, sizeof m_pApp->LabNameEditor, "%s", "editor");
        }
        return *m_pApp;
    }
    CQORGame& Game() { return *App().m_pGame; }
    // Ends the run of the application object: the next App() makes a new one, as a new start would.
    void Restart()
    {
        m_pApp.reset();
        m_bInitDone = false;
    }
    // The game set up as start-up does it: effects, then Init.
    CQORGame& InitGame()
    {
        if (!m_bInitDone) {
            m_bInitDone = true;
            Game().InitEffects();
            Game().Init();
        }
        return Game();
    }
    std::string Log() const { return test_files::Read(m_Dir / "game.log"); }
    std::string Path(const std::string& name) const { return m_Dir / name; }

private:
    test_files::TempDir m_Dir;
    std::string m_Previous;
    std::unique_ptr<CQORApp> m_pApp;
    bool m_bInitDone = false;
};

}  // namespace game_tree
