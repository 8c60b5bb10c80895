// The real game tree of the build, loaded headless as the program loads it: the game graphics script
// into a handler, the shader script with that handler's textures, the tag types in the game's order
// and the element script through the scene scripter into the template and scene worlds.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "DeviceFixture.h"
#include "engine/frame/Proto.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/ShaderScript.h"
#include "scene/objects/M3DOManager.h"

class GameTree {
public:
    // A renderer drawing into a hidden window of the given size; the working folder becomes the game tree
    // until the object goes (the log stays in the folder before).
    explicit GameTree(int windowSize = 64);
    ~GameTree();
    GameTree(const GameTree&) = delete;
    GameTree& operator=(const GameTree&) = delete;

    // Loads everything; false with |error| naming the first file that failed.
    bool Load(std::string& error);

    Nolt3D& Renderer() { return m_Renderer; }
    CGfxHandler& Gfx() { return m_Gfx; }
    CShaderScriptLoader& Shaders() { return m_Shaders; }
    M3DOManager& Manager() { return *m_pManager; }
    // Everything the renderer, the shader loader and the scripter logged while loading.
    std::string LogText();

    // The names of the string table's entries in file order (the line before each opening brace).
    static std::vector<std::string> StringEntryNames();

    static const char* const kElementScript;
    static const char* const kGfxScript;
    static const char* const kShaderScript;
    static const char* const kSoundScript;
    static const char* const kStringTable;

private:
    std::filesystem::path m_PreviousFolder;
    std::string m_LogPath;
    CProto m_Log;
    HiddenWindow m_Window;
    Nolt3D m_Renderer;
    CGfxHandler m_Gfx;
    CShaderScriptLoader m_Shaders;
    double m_dFrameTime = 0.01;
    double m_dTotalTime = 0.0;
    M3DOManager* m_pManager = nullptr;
};
