// CSkinDraw: the drawing rules every wooden dialog and skinned control shares. Positions and sizes are
// design units, scaled by the GUI scale read at each call; quads lie at depth 0.5. A drawer keeps, once
// per class, the application of its first Render and the resources it looks up (CSkinBinding).
#pragma once

#include <d3d8.h>

#include <cstdint>

#include "engine/frame/NoltGame.h"

class CBitmapFont;
class CGfxResource;
class CQORApp;
class Nolt3D;

// What one drawer class keeps from its first Render: the application and its renderer. A drawer keeps
// its looked-up resources beside it and looks them up again only when another application draws (which
// happens in tests, never in the program).
struct CSkinBinding {
    CQORApp* pApp = nullptr;
    Nolt3D* pRenderer = nullptr;
    uint32_t nGeneration = 0;
};

// One resource a drawer looks up by name: where it keeps it and whether it is of the game set.
struct CSkinResourceName {
    const char* name;
    CGfxResource** slot;
    bool gameSet;
};

class CSkinDraw {
public:
    static constexpr D3DCOLOR kWhite = 0xFFFFFFFF;
    static constexpr D3DCOLOR kLabelColour = 0xFFD1ECE2;
    static constexpr D3DCOLOR kCaptionColour = 0xFF808080;
    static constexpr D3DCOLOR kBackingColour = 0x80000000;
    static constexpr D3DCOLOR kGlowColour = 0xFF606060;
    static constexpr float kDepth = 0.5f;

    // Binds at the first call of the class; false (E_FAIL for the caller) for a null owner, an owner that
    // is not the application, or no renderer with a device. *fresh is true when the class must look its
    // resources up now.
    static bool Bind(CNoltGame* owner, CSkinBinding* binding, bool* fresh);
    // Called when an application goes: every drawer binds afresh at its next Render, so that none keeps
    // resources of a gone application (another may be made at the same address).
    static void ForgetApplication();
    // A resource of the GUI set or of the game set, by name; null when the set lacks it.
    static CGfxResource* Gui(CQORApp* app, const char* name);
    static CGfxResource* Game(CQORApp* app, const char* name);
    // Looks every named resource up into its slot (null when its set lacks it).
    template <size_t N>
    static void LookUp(CQORApp* app, const CSkinResourceName (&names)[N])
    {
        for (const CSkinResourceName& entry : names)
            *entry.slot = entry.gameSet ? Game(app, entry.name) : Gui(app, entry.name);
    }

    explicit CSkinDraw(const CSkinBinding& binding);

    IDirect3DDevice8* Device() const { return m_pDevice; }
    float ScaleX() const { return m_Scale.fScaleX; }
    float ScaleY() const { return m_Scale.fScaleY; }
    const CGUIScale& Scale() const { return m_Scale; }
    CBitmapFont* MenuFont() const;
    CGfxResource* MenuFontTexture() const;

    void Quad(float x, float y, float width, float height, D3DCOLOR colour, float u0, float v0, float u1,
              float v1) const;
    // Binds the resource's texture to stage 0, or no texture when the resource or its texture is missing.
    void Texture(const CGfxResource* resource) const;
    void BlendAlpha() const;
    void BlendDarken() const;
    void Address(DWORD u, DWORD v) const;
    // Blending off and no texture on stage 0.
    void End() const;
    // The string-table text of the window text, or the text itself when the table has no entry for it.
    const char* Translate(const char* text) const;
    float TextWidth(const char* text, float scale) const;
    // Text in the menu font at a design position, with the font texture bound by the caller.
    void Text(const char* text, float x, float y, D3DCOLOR colour, float scaleX, float scaleY) const;
    // The half-transparent black backing of a one-line control (frame steps 1 and 2).
    void ControlBacking(const RECT& rect) const;
    // The bordered strip and end caps of a one-line control (frame steps 3 and 4).
    void ControlBorder(const RECT& rect, CGfxResource* border, CGfxResource* middle) const;
    // The additive glow around a focused control, `height` units high.
    void FocusGlow(const RECT& rect, float height, CGfxResource* glow) const;

private:
    CQORApp* m_pApp;
    Nolt3D* m_pRenderer;
    IDirect3DDevice8* m_pDevice;
    CGUIScale m_Scale;
};
