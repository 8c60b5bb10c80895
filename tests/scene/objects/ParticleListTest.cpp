// The scene's particle list: entries with their emitters, stepped together.
#include <gtest/gtest.h>

#include "engine/render/ParticleEmitter.h"
#include "scene/objects/M3DOMParticleList.h"

namespace {

// Gives the list a box entry, a cone entry and an entry of type 5, which gets neither emitter. One
// Update of the list has to spawn particles in both emitters, after which Remove and RemoveAll
// have to bring the count down.
TEST(ParticleList, UpdateAdvancesEverySystemAndRemoveDeletesThem)
{
    M3DOMParticleList list;
    M3DOMParticleEntry* box = list.Add(M3DOMParticleList::kTypeBox, nullptr, 0);
    M3DOMParticleEntry* cone = list.Add(M3DOMParticleList::kTypeCone, nullptr, 1);
    M3DOMParticleEntry* empty = list.Add(5, nullptr, 0);
    ASSERT_NE(box->box, nullptr);
    ASSERT_NE(cone->cone, nullptr);
    EXPECT_EQ(empty->box, nullptr);
    EXPECT_EQ(empty->cone, nullptr);
    EXPECT_EQ(cone->flag, 1);
    for (CParticleSystem* system :
         {static_cast<CParticleSystem*>(box->box), static_cast<CParticleSystem*>(cone->cone)}) {
        ASSERT_EQ(system->Init(16, 1), 0);
        system->SetEmitRate(100);
        system->SetLife(10);
    }
    list.Update(0.05);
    EXPECT_GT(box->box->GetParticleCount(), 0u);
    EXPECT_GT(cone->cone->GetParticleCount(), 0u);
    list.Remove(cone);
    EXPECT_EQ(list.GetCount(), 2);
    // This entry sits on the stack and was not handed out by Add, so Remove has to leave it alone
    // and keep the count at 2.
    M3DOMParticleEntry stranger{};
    list.Remove(&stranger);
    EXPECT_EQ(list.GetCount(), 2);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
