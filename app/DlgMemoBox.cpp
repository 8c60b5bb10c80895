// CDlgMemoBox: the memo accessors and the buttons.
#include "app/DlgMemoBox.h"

#include "app/NoltMemoField.h"

// Passes text, font and layout settings through to the memo child and turns the buttons into
// scrolling or closing. Each accessor finds the memo anew through Memo, so no pointer is kept that
// could outlive the child.
NOLT_IMPLEMENT_CLASS(CDlgMemoBox, CDlgSkinWood);

CDlgMemoBox::CDlgMemoBox() { ModifyStyle(0, kStyleDraggable | kStyleModal); }

// Null when the child is absent or of another type, which is why each caller tests the result.
CNoltMemoField* CDlgMemoBox::Memo() const { return dynamic_cast<CNoltMemoField*>(GetChildByID(kMemoID)); }

void CDlgMemoBox::SetMemoFont(CGfxResource* font)
{
    if (CNoltMemoField* memo = Memo())
        memo->SetFont(font);
}

void CDlgMemoBox::SetMemoRenderer(Nolt3D* renderer)
{
    if (CNoltMemoField* memo = Memo())
        memo->SetRenderer(renderer);
}

void CDlgMemoBox::SetMemoFontScale(float scaleX, float scaleY, float spacing)
{
    if (CNoltMemoField* memo = Memo())
        memo->SetFontScale(scaleX, scaleY, spacing);
}

void CDlgMemoBox::SetMemoLineHeight(uint32_t height)
{
    if (CNoltMemoField* memo = Memo())
        memo->SetLineHeight(height);
}

void CDlgMemoBox::SetText(const char* text)
{
    if (CNoltMemoField* memo = Memo())
        memo->SetText(text);
}

const char* CDlgMemoBox::GetText() const
{
    const CNoltMemoField* memo = Memo();
    // Without a memo the result is an empty string, so callers need no null check for that case.
    return memo ? memo->GetText() : "";
}

void CDlgMemoBox::SetEditable(bool editable)
{
    if (CNoltMemoField* memo = Memo())
        memo->SetEditable(editable);
}

void CDlgMemoBox::OnNotify(int32_t id, int32_t code)
{
    CNoltMemoField* memo = Memo();
    if (!m_pGame || code < 0)
        return;
    // Closing needs no memo, so the dialog can be dismissed even when the layout made none.
    if (id == kCloseID)
        Hide();
    else if (id == kUpID && memo)
        memo->ScrollUp();
    else if (id == kDownID && memo)
        memo->ScrollDown();
}
