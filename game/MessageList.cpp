// CMessageList: adding, expiring and drawing the status texts of the message line.
#include "game/MessageList.h"

#include <cstring>

#include "engine/frame/NoltGame.h"
#include "engine/render/BlendStates.h"
#include "engine/render/GfxResource.h"
#include "engine/render/Nolt3D.h"
#include "engine/render/TextureHandle.h"

namespace {

const int kBlockSize = 20;
const D3DCOLOR kWhite = 0xFFFFFFFFu;
const float kDepth = 0.5f;
const float kCharScale = 0.5f;
const float kSpacing = 1.0f;

}  // namespace

// The capacity is raised to at least 1, so that a list found full in Add has a head to remove.
CMessageList::CMessageList(Nolt3D* renderer, CGfxResource* font, CGfxResource* fontTexture, int32_t capacity,
                           float life, const double* clock)
    : m_Messages(kBlockSize), m_nCapacity(capacity > 0 ? capacity : 1), m_fLife(life), m_pClock(clock),
      m_pRenderer(renderer), m_pFont(font), m_pFontTexture(fontTexture)
{}

CMessageList::~CMessageList()
{
    // The list holds plain pointers, so each message is freed by hand before the nodes go.
    for (auto* item : m_Messages)
        Delete(item);
    m_Messages.RemoveAll();
}

void CMessageList::Delete(CMessage* message)
{
    delete[] message->pText;
    delete message;
}

// The new message stays owned by the list, and the returned pointer is good only until Update, a
// later Add or the destructor removes it. A null text is stored as an empty one.
CMessage* CMessageList::Add(const char* text, BYTE noDuplicate)
{
    if (!text)
        text = "";
    if (noDuplicate && !m_Messages.IsEmpty()) {
        // Only the newest text is compared: after A and B, another A is added.
        const CMessage* newest = m_Messages.GetAt(m_Messages.GetTailPosition());
        if (std::strcmp(newest->pText, text) == 0)
            return nullptr;
    }
    // Making room before appending keeps the count from ever exceeding the capacity.
    if (m_Messages.GetCount() >= m_nCapacity)
        Delete(m_Messages.RemoveAt(m_Messages.GetHeadPosition()));
    const size_t length = std::strlen(text);
    CMessage* message = new CMessage{new char[length + 1], Now()};
    std::memcpy(message->pText, text, length + 1);
    m_Messages.AddTail(message);
    return message;
}

void CMessageList::Update()
{
    if (m_Messages.IsEmpty())
        return;
    // Messages are appended in order of time, so the head is the oldest and the only one worth
    // testing. Three texts added together leave over three updates.
    const POSITION oldest = m_Messages.GetHeadPosition();
    if (Now() - m_Messages.GetAt(oldest)->dBirthTime >= m_fLife)
        Delete(m_Messages.RemoveAt(oldest));
}

const CMessage* CMessageList::GetAt(int32_t index) const
{
    const POSITION pos = m_Messages.FindIndex(index);
    return pos ? m_Messages.GetAt(pos) : nullptr;
}

void CMessageList::Render(float x, float y, float lineStep, const CGUIScale* scale)
{
    IDirect3DDevice8* device = m_pRenderer ? m_pRenderer->GetDevice() : nullptr;
    CBitmapFont* font = m_pFont ? m_pFont->GetFont() : nullptr;
    CTextureHandle* texture = m_pFontTexture ? m_pFontTexture->GetTexture() : nullptr;
    if (!device || !font || !texture || !scale || m_Messages.IsEmpty())
        return;
    SetAlphaBlendStates(device);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTexture(0, texture->GetTexture());
    const float sx = scale->fScaleX;
    const float sy = scale->fScaleY;
    int32_t i = 0;
    // GetNext returns the message at pos and moves pos on, to null after the last one. With y =
    // 10, lineStep = 20 and a vertical scale of 2, the third text (i = 2) lands at (10 + 40) * 2 =
    // 100.
    for (POSITION pos = m_Messages.GetHeadPosition(); pos; ++i) {
        const CMessage* message = m_Messages.GetNext(pos);
        const D3DXVECTOR3 at(x * sx, (y + static_cast<float>(i) * lineStep) * sy, kDepth);
        m_pRenderer->DrawText2D(at, message->pText, static_cast<uint32_t>(std::strlen(message->pText)), font,
                                texture->GetWidth(), texture->GetHeight(), kWhite, kCharScale * sx, kCharScale * sy,
                                kSpacing);
    }
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}
