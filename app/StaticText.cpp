// CStaticText: the label darkens what lies beneath it, as the dialog caption does.
#include "app/StaticText.h"

#include "app/SkinDraw.h"

NOLT_IMPLEMENT_CLASS(CStaticText, CNoltWnd);

namespace {

CSkinBinding s_Binding;

}  // namespace

HRESULT CStaticText::Render(CNoltGame* owner)
{
    bool fresh = false;
    if (!CSkinDraw::Bind(owner, &s_Binding, &fresh))
        return E_FAIL;
    const CSkinDraw draw(s_Binding);
    draw.BlendDarken();
    draw.Texture(draw.MenuFontTexture());
    draw.Text(draw.Translate(m_Text.GetBuffer()), static_cast<float>(m_rcDesign.left),
              static_cast<float>(m_rcDesign.top + 1), kTextColour, kTextScale, kTextScale);
    draw.End();
    return 0;
}
