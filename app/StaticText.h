// CStaticText: a label that draws its window text, or the string-table text the window text names, in
// the menu font; it takes no input.
#pragma once

#include <cstdint>

#include "engine/gui/NoltWnd.h"

class CStaticText : public CNoltWnd {
    NOLT_DECLARE_CLASS(CStaticText)

public:
    static constexpr uint32_t kTextColour = 0xFFC0C0C0;
    static constexpr float kTextScale = 0.5f;

    HRESULT Render(CNoltGame* owner) override;
};
