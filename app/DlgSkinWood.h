// CDlgSkinWood: the base of every game dialog. A layout dialog of the engine with the wooden look: a
// frame of edge and corner pieces around a tiled background, and a caption plate centred on the top edge
// that carries the dialog's title (its window text, or the string-table text of it).
#pragma once

#include "engine/gui/NoltDlg.h"

class CDlgSkinWood : public CNoltDlg {
    NOLT_DECLARE_CLASS(CDlgSkinWood)

public:
    CDlgSkinWood();

    HRESULT Render(CNoltGame* owner) override;
};
