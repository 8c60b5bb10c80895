// CDlgMemoBox: shows a longer text read-only in a memo field (child 2), such as an experiment's
// instructions; 1 closes it, 3 and 4 scroll the text. The accessors reach the memo and do nothing
// while the layout made none.
#pragma once

#include <cstdint>

#include "app/DlgSkinWood.h"

class CGfxResource;
class CNoltMemoField;
class Nolt3D;

class CDlgMemoBox : public CDlgSkinWood {
    NOLT_DECLARE_CLASS(CDlgMemoBox)

public:
    static constexpr int32_t kCloseID = 1;
    static constexpr int32_t kMemoID = 2;
    static constexpr int32_t kUpID = 3;
    static constexpr int32_t kDownID = 4;

    CDlgMemoBox();

    void SetMemoFont(CGfxResource* font);
    void SetMemoRenderer(Nolt3D* renderer);
    void SetMemoFontScale(float scaleX, float scaleY, float spacing);
    void SetMemoLineHeight(uint32_t height);
    // The memo's text (the dialog's caption stays its window text).
    void SetText(const char* text);
    const char* GetText() const;
    void SetEditable(bool editable);

    void OnNotify(int32_t id, int32_t code) override;

private:
    CNoltMemoField* Memo() const;
};
