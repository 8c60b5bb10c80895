// The object manager: its two worlds with their roots, the shared tag types and particle list.
#include <gtest/gtest.h>

#include "engine/render/ParticleEmitter.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

namespace {

TEST(Manager, OwnsASceneAndATemplateWorldSharingTagTypesParticlesAndTimes) {
    // Declared before the manager, which passes their addresses on, so that they are destroyed
    // after it.
    double frameTime = 0.01, totalTime = 3.0;
    M3DOManager manager(nullptr, nullptr, nullptr, nullptr, &frameTime, &totalTime);
    M3DOMWorld* scene = manager.GetSceneWorld();
    M3DOMWorld* templates = manager.GetTemplateWorld();
    ASSERT_NE(scene, templates);
    // Both worlds must return the manager's own tag type and particle lists; the comparison is by
    // pointer, so equal copies would fail.
    for (M3DOMWorld* world : {scene, templates}) {
        MO* root = world->GetRoot();
        EXPECT_STREQ(root->NAME, "#root");
        EXPECT_EQ(root->GetParent(), nullptr);
        EXPECT_EQ(world->GetTagTypes(), manager.GetTagTypes());
        EXPECT_EQ(world->GetParticleList(), manager.GetParticleList());
        MO* mo = world->CreateMO("mo_new");
        EXPECT_EQ(mo->m_pFrameTime, &frameTime) << "every MO reads the application's times";
        EXPECT_EQ(mo->m_pTotalTime, &totalTime);
        EXPECT_EQ(mo->GetParent(), nullptr);
        // CreateMO leaves the new MO without a parent and the test never attaches it, so it is
        // deleted here.
        delete mo;
    }
    EXPECT_NE(manager.GetScripter(), nullptr);
}

TEST(Manager, CloneMOCopiesATemplateIntoAWorldWithoutParent) {
    double frameTime = 0.01, totalTime = 0.0;
    M3DOManager manager(nullptr, nullptr, nullptr, nullptr, &frameTime, &totalTime);
    M3DOMWorld* templates = manager.GetTemplateWorld();
    MO* tmpl = templates->CreateMO("tmo_box");
    templates->GetRoot()->GetChildren().AddTail(tmpl);
    tmpl->AddChild(templates->CreateMO("mo_lid"));
    EXPECT_EQ(templates->FindMO("mo_lid"), tmpl->GetChild(0)) << "FindMO searches the whole world";
    MO* copy = manager.CloneMO(templates->FindMO("tmo_box"), manager.GetSceneWorld());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetWorld(), manager.GetSceneWorld());
    EXPECT_EQ(copy->GetChildCount(), 1);
    // The clone comes back unattached. Adding it to the scene's root places it in that world's
    // tree instead of leaving the test to delete it.
    manager.GetSceneWorld()->GetRoot()->AddChild(copy);
    EXPECT_EQ(manager.CloneMO(nullptr, manager.GetSceneWorld()), nullptr);
}

TEST(ParticleList, UpdateAdvancesEverySystemAndRemoveDeletesThem) {
    M3DOMParticleList list;
    M3DOMParticleEntry* box = list.Add(M3DOMParticleList::TYPE_BOX, nullptr, 0);
    M3DOMParticleEntry* cone = list.Add(M3DOMParticleList::TYPE_CONE, nullptr, 1);
    // Type 5 is neither box nor cone. The entry is still created and counted, with both system
    // pointers null, and Update has to cope with it.
    M3DOMParticleEntry* empty = list.Add(5, nullptr, 0);
    ASSERT_NE(box->box, nullptr);
    ASSERT_NE(cone->cone, nullptr);
    EXPECT_EQ(empty->box, nullptr);
    EXPECT_EQ(empty->cone, nullptr);
    EXPECT_EQ(cone->flag, 1);
    // The casts to the common base give the list a single element type, so one loop can set up
    // both systems.
    for (CParticleSystem* system : {static_cast<CParticleSystem*>(box->box), static_cast<CParticleSystem*>(cone->cone)}) {
        ASSERT_EQ(system->Init(16, 1), 0);
        system->SetEmitRate(100);
        system->SetLife(10);
    }
    // At a rate of 100, a step of 0.05 makes 5 particles due in each system, and a life of 10
    // keeps them from expiring in that step.
    list.Update(0.05);
    EXPECT_GT(box->box->GetParticleCount(), 0u);
    EXPECT_GT(cone->cone->GetParticleCount(), 0u);
    list.Remove(cone);
    // The box and the entry without a system are left.
    EXPECT_EQ(list.GetCount(), 2);
    // This entry was never added and lives on the stack, so Remove must neither change the count
    // nor delete it.
    M3DOMParticleEntry stranger{};
    list.Remove(&stranger);
    EXPECT_EQ(list.GetCount(), 2);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
