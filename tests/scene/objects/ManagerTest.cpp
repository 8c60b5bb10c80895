// The object manager: its two worlds with their roots, the shared tag types and particle list.
#include <gtest/gtest.h>

#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

namespace {

// Both worlds must hand out the very tag type and particle lists the manager itself returns, so
// the checks compare pointers, not contents.
TEST(Manager, OwnsASceneAndATemplateWorldSharingTagTypesParticlesAndTimes)
{
    double frameTime = 0.01, totalTime = 3.0;
    // The manager takes the addresses of the two times, and MOs made later point at the same
    // variables, so these locals must outlive both.
    M3DOManager manager(nullptr, nullptr, nullptr, nullptr, &frameTime, &totalTime);
    M3DOMWorld* scene = manager.GetSceneWorld();
    M3DOMWorld* templates = manager.GetTemplateWorld();
    ASSERT_NE(scene, templates);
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
        // CreateMO attaches the new MO to nothing, which leaves the test to delete it.
        delete mo;
    }
    EXPECT_NE(manager.GetScripter(), nullptr);
}

TEST(Manager, CloneMOCopiesATemplateIntoAWorldWithoutParent)
{
    double frameTime = 0.01, totalTime = 0.0;
    M3DOManager manager(nullptr, nullptr, nullptr, nullptr, &frameTime, &totalTime);
    M3DOMWorld* templates = manager.GetTemplateWorld();
    MO* tmpl = templates->CreateMO("tmo_box");
    // The template has to hang below the root before FindMO can reach it; mo_lid then sits one
    // level deeper, which shows that the search descends.
    templates->GetRoot()->GetChildren().AddTail(tmpl);
    tmpl->AddChild(templates->CreateMO("mo_lid"));
    EXPECT_EQ(templates->FindMO("mo_lid"), tmpl->GetChild(0)) << "FindMO searches the whole world";
    MO* copy = manager.CloneMO(templates->FindMO("tmo_box"), manager.GetSceneWorld());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetWorld(), manager.GetSceneWorld());
    EXPECT_EQ(copy->GetChildCount(), 1);
    // The clone comes back without a parent. Adding it to the scene root places it in that world,
    // where the first test deletes its loose MO instead.
    manager.GetSceneWorld()->GetRoot()->AddChild(copy);
    EXPECT_EQ(manager.CloneMO(nullptr, manager.GetSceneWorld()), nullptr);
}

}  // namespace
