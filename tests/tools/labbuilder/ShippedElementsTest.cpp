// The shipped element templates as the drop test of the board sees them: a candle's flame is no matter, so
// a lit candle may stand with its flame in a balloon (how a player pops one), while its body still keeps
// other parts off.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LabSessionFixture.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

namespace {

// What the board's drop test leaves out: the parts of goal zones.
const float kDropExcluded = 3.0f;
// How far below a balloon's middle a candle stands whose flame reaches into the balloon.
const float kBelowBalloon = 0.23f;
// Where the flame then stands from the balloon's middle.
const D3DXVECTOR3 kFlameInBalloon(0.0f, -0.06f, -0.1f);
// A value no part has: every part counts.
const float kNothingExcluded = -1.0f;

class ShippedElementsTest : public lab_fixture::LabSessionTest {
protected:
    void TearDown() override
    {
        for (MO* placed : {m_pFirst, m_pSecond})
            if (placed)
                s_pSession->Level()->RemoveElement(s_pSession->Level()->m_pElementsRoot, placed);
    }

    MO* Put(const char* templateName, float x, float y)
    {
        MO* source = s_pSession->Manager()->GetTemplateWorld()->FindMO(templateName);
        if (!source)
            return nullptr;
        MO* placed = s_pSession->Manager()->CloneMO(source, s_pSession->World());
        s_pSession->Level()->m_pElementsRoot->AddChild(placed);
        placed->POS = D3DXVECTOR3(x, y, 0);
        placed->m_bRelativePosition = 0;
        placed->SyncTarget();
        s_pSession->Level()->CreateElementEffects(placed);
        Settle();
        return placed;
    }

    // Positions as a frame leaves them: the parts, then the flames and glows that follow their elements.
    static void Settle()
    {
        s_pSession->World()->Refresh(nullptr);
        s_pSession->World()->Update();
        s_pSession->Level()->UpdateElementEffects();
        s_pSession->World()->Refresh(nullptr);
        s_pSession->World()->Update();
    }

    static M3DObject* Part(MO* element, const char* name)
    {
        for (M3DObject* o : element->GetOs())
            if (std::strcmp(o->m_szName, name) == 0)
                return o;
        return nullptr;
    }

    MO* m_pFirst = nullptr;
    MO* m_pSecond = nullptr;
};

TEST_F(ShippedElementsTest, ACandlesFlameInABalloonKeepsNoDropOffButItsBodyDoes)
{
    M3DOMWorld* world = s_pSession->World();
    m_pFirst = Put("tmo_balloon", 0.0f, 0.0f);
    ASSERT_NE(m_pFirst, nullptr);
    m_pSecond = Put("tmo_candle", 0.0f, 0.0f);
    ASSERT_NE(m_pSecond, nullptr);
    M3DObject* body = Part(m_pSecond, "to_candle");
    M3DObject* flame = Part(m_pSecond, "to_candle_flame");
    ASSERT_TRUE(body && flame);
    // The candle stands below the balloon; its flame, where a frame of the game puts it over the wick,
    // reaches up into the balloon.
    m_pSecond->POS = m_pFirst->POS - D3DXVECTOR3(0.0f, kBelowBalloon, 0.0f);
    m_pSecond->SyncTarget();
    Settle();
    flame->m_vWorldPos = m_pFirst->POS + kFlameInBalloon;
    flame->UpdateWorldMatrix();
    M3DObjectList* objects = world->GetObjectList();
    for (M3DObject* skin : m_pFirst->GetOs())
        ASSERT_EQ(objects->TestOverlap(body, skin, kNothingExcluded), 0) << "the body touches the balloon";
    bool flameInBalloon = false;
    for (M3DObject* skin : m_pFirst->GetOs())
        flameInBalloon = flameInBalloon || objects->TestOverlap(flame, skin, kNothingExcluded) != 0;
    ASSERT_TRUE(flameInBalloon);

    EXPECT_EQ(world->SubtreesOverlap(m_pSecond, m_pFirst, kDropExcluded), 0);
    // The candle's body in the balloon keeps the drop off.
    m_pSecond->POS = m_pFirst->POS;
    m_pSecond->SyncTarget();
    Settle();
    EXPECT_EQ(world->SubtreesOverlap(m_pSecond, m_pFirst, kDropExcluded), 1);
}

}  // namespace
