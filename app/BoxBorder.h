// The boxed-list look shared by the level list box and the memo fields: a dark half-transparent box
// 2 units larger than the window on every side, framed by the skin's box border on all four sides.
#pragma once

#include <windows.h>

class CSkinDraw;
class CQORApp;
class CGfxResource;
class CNoltGame;
struct CSkinBinding;

struct CBoxBorder {
    CGfxResource* corners = nullptr;
    CGfxResource* horizontal = nullptr;
    CGfxResource* vertical = nullptr;

    void LookUp(CQORApp* app);
    // Binds the drawer class and looks the border up at its first drawing; false as CSkinDraw::Bind.
    bool Bind(CNoltGame* owner, CSkinBinding* binding);
    // Draws the box under the screen rectangle and the border around the design rectangle; ends with
    // blending off and no texture.
    void Draw(const CSkinDraw& draw, const RECT& screen, const RECT& design) const;
};
