// CLabSession: the real application and game logic, set up headless in a game tree as the game sets them
// up (renderer on a hidden window, the game's graphics and shaders, the loader key, the game's Init), for
// building labs and running experiments without a player.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

class CQORApp;
class CQORGame;
class CQORLevel;
class M3DOManager;
class M3DOMWorld;

namespace labkit {

class CLabSession {
public:
    static constexpr double kStep = 0.01;
    // The hidden window's side when nothing is to be seen.
    static constexpr int kWindowSize = 64;

    CLabSession();
    ~CLabSession();
    CLabSession(const CLabSession&) = delete;
    CLabSession& operator=(const CLabSession&) = delete;

    // Enters the game tree (the working folder until Close) and starts the application in it, drawing into a
    // hidden window of that size; the log goes to logPath. False with the reason when the tree or the game
    // cannot be set up.
    bool Open(const std::string& gameTree, const std::string& logPath, const char* loaderKey, std::string& error,
              int width = kWindowSize, int height = kWindowSize);
    void Close();

    CQORApp* App() const { return m_pApp.get(); }
    CQORGame* Game() const { return m_pGame; }
    CQORLevel* Level() const { return m_pLevel; }
    M3DOManager* Manager() const { return m_pManager; }
    M3DOMWorld* World() const { return m_pWorld; }

private:
    std::string m_Previous;
    HWND m_hWnd = nullptr;
    std::unique_ptr<CQORApp> m_pApp;
    CQORGame* m_pGame = nullptr;
    CQORLevel* m_pLevel = nullptr;
    M3DOManager* m_pManager = nullptr;
    M3DOMWorld* m_pWorld = nullptr;
};

}  // namespace labkit
