// CFlipCounter: building the digits, resetting and rolling them.
#include "game/FlipCounter.h"

#include <crtrand.h>

#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace {

// The leaf turns about x from just below 0 to minus pi, half a turn per flip.
const float kFlipStart = -0.01f;
const float kFlipEnd = -D3DX_PI;
const float kSpeedJitter = 8.0f;
// The lower half's frame trails the digit by one step, because a finished flip leaves it on the
// picture of the old digit. At 0 the trailing frame is 9 in both directions: FrameOf(9) counting
// up, FrameOf(1) counting down.
const int32_t kRestLowerFrame = 9;

}  // namespace

CFlipCounter::CFlipCounter(M3DOManager* manager, MO* carrier, int32_t digitCount, float spacing, float speed,
                           BYTE countingUp, const char* digitScript)
    : m_pCarrier(carrier), m_nDigitCount(0), m_fSpeed(speed), m_nDirection(countingUp ? 1 : -1), m_bShown(1),
      m_nFirstChild(0), m_pManager(manager)
{
    if (!carrier || !manager)
        return;
    carrier->m_bRelativePosition = 1;
    m_nFirstChild = carrier->GetChildCount();
    for (int32_t i = 0; i < digitCount; ++i) {
        const int before = carrier->GetChildCount();
        manager->GetScripter()->LoadFile(carrier, digitScript, nullptr, 0);
        // The script must add exactly one child. Stopping at the first that does not keeps the
        // counted digits in one unbroken run from m_nFirstChild, which GetDigit relies on.
        if (carrier->GetChildCount() != before + 1)
            break;
        MO* digit = carrier->GetChild(before);
        digit->POSREL.x += static_cast<float>(i) * spacing;
        digit->SyncTarget();
        const float r = static_cast<float>(crt_rand()) / static_cast<float>(CRT_RAND_MAX);
        // Each digit gets its own turning speed, between 7/8 of speed and speed, so that they do
        // not flip in unison: 10 gives 8.75 to 10 radians per second.
        digit->VALF = speed - r * speed / kSpeedJitter;
        ++m_nDigitCount;
    }
    Reset();
}

MO* CFlipCounter::GetDigit(int32_t index) const
{
    if (!m_pCarrier || index < 0 || index >= m_nDigitCount)
        return nullptr;
    return m_pCarrier->GetChild(m_nFirstChild + index);
}

bool CFlipCounter::Parts(MO* digit, M3DObject* parts[kDigitParts])
{
    for (int i = 0; i < kDigitParts; ++i) {
        parts[i] = digit ? digit->GetO(i) : nullptr;
        if (!parts[i])
            return false;
    }
    return true;
}

void CFlipCounter::Reset()
{
    for (int32_t i = 0; i < m_nDigitCount; ++i) {
        MO* digit = GetDigit(i);
        M3DObject* parts[kDigitParts];
        if (!Parts(digit, parts))
            continue;
        parts[kUpperHalf]->SetFrame(0);
        parts[kLowerHalf]->SetFrame(kRestLowerFrame);
        parts[kLeaf]->SetFrame(0);
        parts[kLeaf]->VISIBLE = 0;
        digit->VALN = 0;
    }
}

void CFlipCounter::SetShown(BYTE shown)
{
    if (m_pCarrier)
        m_pCarrier->SetVisible(shown);
    m_bShown = shown;
}

void CFlipCounter::Update(double dt, uint32_t value)
{
    if (!m_bShown)
        return;
    // Digits are taken from the right: 437 on four digits gives 7, 3, 4 and a leading 0. Places
    // beyond the row are dropped, so 12345 shows as 2345.
    uint32_t rest = value;
    for (int32_t k = 0; k < m_nDigitCount; ++k) {
        UpdateDigit(GetDigit(m_nDigitCount - 1 - k), rest % 10u, dt);
        rest /= 10u;
    }
}

// Two states, kept in the leaf's VALUE: 0 at rest, 1 flipping. The target is looked at only at
// rest, so a started flip runs to its end even if the target changes. Digits move one way only:
// counting up from 7 to 3 takes six flips, through 9 and 0.
void CFlipCounter::UpdateDigit(MO* digit, uint32_t target, double dt)
{
    M3DObject* parts[kDigitParts];
    if (!Parts(digit, parts))
        return;
    M3DObject* leaf = parts[kLeaf];
    // The second modulo lifts a negative remainder: counting down from 0 gives -1, then 9.
    const int32_t next = ((digit->VALN + m_nDirection) % 10 + 10) % 10;
    if (leaf->VALUE == 0.0f) {
        if (static_cast<uint32_t>(digit->VALN) == target)
            return;
        leaf->VISIBLE = 1;
        leaf->VALUE = 1.0f;
        leaf->ROT.x = kFlipStart;
        leaf->SetFrame(FrameOf(digit->VALN));
        // The upper half already shows the next digit, while the leaf in front still carries the
        // old one and uncovers it as it falls.
        parts[kUpperHalf]->SetFrame(FrameOf(next));
        Refresh();
        return;
    }
    leaf->ROT.x -= static_cast<float>(digit->VALF * dt);
    if (leaf->ROT.x >= kFlipEnd)
        return;
    parts[kLowerHalf]->SetFrame(FrameOf(digit->VALN));
    digit->VALN = next;
    leaf->VISIBLE = 0;
    leaf->VALUE = 0.0f;
    Refresh();
}

void CFlipCounter::Refresh()
{
    if (m_pManager && m_pCarrier)
        m_pManager->GetSceneWorld()->Refresh(m_pCarrier);
}
