// CListBoxLevelChoose: the box, the rows and the scaled item height.
#include "app/ListBoxLevelChoose.h"

#include "app/BoxBorder.h"
#include "app/SkinDraw.h"

NOLT_IMPLEMENT_CLASS(CListBoxLevelChoose, CNoltListBox);

namespace {

CSkinBinding s_Binding;
CBoxBorder s_Border;

}  // namespace

void CListBoxLevelChoose::OnSize(float, float scaleY) { SetItemHeight(static_cast<int32_t>(kItemHeight * scaleY)); }

HRESULT CListBoxLevelChoose::Render(CNoltGame* owner)
{
    if (!s_Border.Bind(owner, &s_Binding))
        return E_FAIL;
    const CSkinDraw draw(s_Binding);
    s_Border.Draw(draw, m_rcScreen, m_rcDesign);
    return DrawItems(owner);
}

// The item rectangle is in screen pixels; the text starts 2 scaled units right of it and 4 above it.
HRESULT CListBoxLevelChoose::DrawItem(CNoltGame* owner, CListBoxItem* item, const RECT& rect, bool selected)
{
    if (!s_Border.Bind(owner, &s_Binding))
        return E_FAIL;
    const CSkinDraw draw(s_Binding);
    const float sx = draw.ScaleX() != 0.0f ? draw.ScaleX() : 1.0f;
    const float sy = draw.ScaleY() != 0.0f ? draw.ScaleY() : 1.0f;
    const float left = rect.left / sx;
    const float top = rect.top / sy;
    if (selected) {
        draw.Texture(nullptr);
        draw.Quad(left, top, (rect.right - rect.left) / sx, (rect.bottom - rect.top) / sy, kSelectionColour, 0, 0, 1,
                  1);
    }
    draw.BlendAlpha();
    draw.Texture(draw.MenuFontTexture());
    draw.Text(item->text.GetBuffer(), left + 2, top - 4, CSkinDraw::kLabelColour, 0.5f, 0.5f);
    draw.End();
    return 0;
}
