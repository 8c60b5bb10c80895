// The game tree that the build makes, copied into a scratch folder the test runs in, and an application
// object whose frames a test can watch and steer: a hook runs at the start of every frame's update, and the
// performance counter stands still unless the test moves it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "NoltKeys.h"
#include "TestFiles.h"
#include "TestSwitches.h"
#include "app/QORApp.h"

namespace real_tree {

// Counter ticks of one second.
constexpr LONGLONG kTicksPerSecond = 1000000;

class WatchedApp : public CQORApp {
public:
    // Called at the start of frame n (from 1) with its elapsed time.
    std::function<void(WatchedApp&, int, double)> m_OnFrame;
    int m_nUpdates = 0;
    int m_nResets = 0;
    double m_dLastElapsed = -1.0;

    HRESULT Update(double elapsed) override
    {
        ++m_nUpdates;
        m_dLastElapsed = elapsed;
        if (m_OnFrame)
            m_OnFrame(*this, m_nUpdates, elapsed);
        return CQORApp::Update(elapsed);
    }
    void OnDeviceReset() override
    {
        ++m_nResets;
        CQORApp::OnDeviceReset();
    }
};

class RealGameTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path tree(NOLT_GAME_TREE);
        ASSERT_TRUE(std::filesystem::exists(tree / "scripts")) << tree;
        std::filesystem::copy(tree, m_Dir.Path(), std::filesystem::copy_options::recursive);
        // What earlier runs of the game left behind is no part of the tree the build makes.
        for (const char* left : {"scripts/config/config.vsc", "scripts/config/labs.vsc", "QOR.log"})
            std::filesystem::remove(m_Dir.Path() / left);
        m_Previous = std::filesystem::current_path();
        std::filesystem::current_path(m_Dir.Path());
        CNoltGame::ResetTimeState();
        m_pCounter.reset(new ScopedCounter(kTicksPerSecond, 0));
    }
    void TearDown() override
    {
        m_pApp.reset();
        m_pCounter.reset();
        CNoltGame::ResetTimeState();
        std::filesystem::current_path(m_Previous);
    }

    WatchedApp& App()
    {
        if (!m_pApp) {
            m_pApp.reset(new WatchedApp());
            // The build's loader key, as the program's entry gives it: the labs of the tree are read with it.
            m_pApp->SetLoaderKey(NOLT_LOADER_KEY);
        }
        return *m_pApp;
    }
    int Run(const char* commandLine = "") { return App().Run(nullptr, "ab123456", commandLine); }
    // Ends the application object, so that the next App() starts the program again over the same tree.
    void EndApp()
    {
        m_pApp.reset();
        CNoltGame::ResetTimeState();
    }
    // Moves the counter on by that many seconds.
    void Advance(double seconds)
    {
        m_nTicks += static_cast<LONGLONG>(seconds * kTicksPerSecond + 0.5);
        m_pCounter->Set(m_nTicks);
    }
    std::string Path(const std::string& name) const { return m_Dir / name; }
    std::string Log() const { return test_files::Read(m_Dir / "QOR.log"); }

private:
    test_files::TempDir m_Dir;
    std::filesystem::path m_Previous;
    std::unique_ptr<ScopedCounter> m_pCounter;
    std::unique_ptr<WatchedApp> m_pApp;
    LONGLONG m_nTicks = 0;
};

}  // namespace real_tree
