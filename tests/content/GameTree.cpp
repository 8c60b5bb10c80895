/*
 * Brings up a renderer on a hidden window, a graphics handler, a shader loader and a scene manager
 * for content tests, and takes them down again. The constructor moves the process into the game
 * tree, so the relative script paths here resolve while an object lives; the static
 * StringEntryNames depends on that too. Load runs after construction and stops at the first script
 * that fails.
 */
#include "GameTree.h"

#include <sstream>

#include <gtest/gtest.h>

#include "GameTagTypes.h"
#include "NoltKeys.h"
#include "TestFiles.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMTagTypeList.h"

const char* const GameTree::kElementScript = "scripts/elements/elements.fsc";
const char* const GameTree::kGfxScript = "scripts/gfx/gfx.vsc";
const char* const GameTree::kShaderScript = "scripts/shaders/shaders.shd";
const char* const GameTree::kSoundScript = "scripts/sound/soundfx.vsc";
const char* const GameTree::kStringTable = "scripts/strings/main.txt";

GameTree::GameTree(int windowSize) : m_Window(windowSize, windowSize)
{
    m_PreviousFolder = std::filesystem::current_path();
    // One log per test: ctest runs the content tests side by side in the same folder.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "game_tree";
    // Built from the old folder before the change below, so LogText can read and reopen the same
    // file from inside the game tree.
    m_LogPath = (m_PreviousFolder / ("game_tree_" + name + ".log")).string();
    m_Log.Open(m_LogPath.c_str());
    std::filesystem::current_path(NOLT_GAME_TREE);
    // ASSERT cannot be used in a constructor, so a failed creation is recorded and the setup goes
    // on.
    EXPECT_EQ(m_Renderer.Create(m_Window, windowSize, windowSize, 32, FALSE, D3DMULTISAMPLE_NONE, FALSE, 16384, 8192,
                                4096, &m_Log, FALSE, FALSE),
              S_OK);
    m_Gfx.Init(&m_Renderer);
    m_Shaders.SetRenderer(&m_Renderer);
    m_Shaders.SetLog(&m_Log);
    m_pManager = new M3DOManager(&m_Gfx, &m_Shaders, &m_Renderer, &m_Log, &m_dFrameTime, &m_dTotalTime);
    RegisterGameTagTypes(*m_pManager->GetTagTypes());
}

GameTree::~GameTree()
{
    // The manager was given pointers to the handler, the shader loader and the renderer, so it
    // goes before them.
    delete m_pManager;
    m_Gfx.Clear();
    m_Renderer.ReleaseDeviceObjects();
    std::filesystem::current_path(m_PreviousFolder);
}

bool GameTree::Load(std::string& error)
{
    if (FAILED(m_Gfx.LoadScript(kGfxScript, nullptr))) {
        error = std::string(kGfxScript) + " does not load";
        return false;
    }
    if (FAILED(m_Shaders.Load(kShaderScript, &m_Gfx))) {
        error = std::string(kShaderScript) + " does not load";
        return false;
    }
    const std::string key = NOLT_LOADER_KEY;
    if (m_pManager->GetScripter()->LoadFile(nullptr, kElementScript, key.c_str(), static_cast<int>(key.size())) == 0) {
        error = std::string(kElementScript) + " does not load";
        return false;
    }
    return true;
}

std::vector<std::string> GameTree::StringEntryNames()
{
    std::vector<std::string> names;
    std::istringstream table(test_files::Read(kStringTable));
    std::string line, previous;
    while (std::getline(table, line)) {
        // The brace must be the whole line: "Yes" followed by "{" gives the name "Yes".
        if (line == "{" && !previous.empty() && previous.find("//") != 0)
            names.push_back(previous);
        previous = line;
    }
    return names;
}

std::string GameTree::LogText()
{
    m_Log.Close();
    const std::string text = test_files::Read(m_LogPath);
    // Append mode keeps the text so far for later calls.
    m_Log.Open(m_LogPath.c_str(), "a");
    return text;
}
