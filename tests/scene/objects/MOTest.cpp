// The MO node: pose update, tree queries, clone and the scene-script writer.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "SceneWorldFixture.h"
#include "TestFiles.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"

using MOPose = SceneWorldTest;

// Checks the scene node by itself: how an update moves and turns it, how nodes are found, moved,
// copied and removed in the tree, and how they are written as script text. Nodes are added to a
// small world whose frame time is 0.01 s, so one update moves a node by a hundredth of its
// velocity. Position and rotation come either from the node's own fields or from its parent plus a
// relative offset, and flags on the node choose which. The 3D objects are listed both at their
// node and in the world, and the tests keep the two lists in step. In this first test, a velocity
// of 2 covers 0.02 per update.
TEST_F(MOPose, MovesTowardsItsTargetAtConstantSpeedAndStopsOnIt)
{
    MO* mo = Add("mover");
    mo->VELOCITY = 2.0f;
    mo->m_vPosTarget = D3DXVECTOR3(1, 0, 0);
    mo->Update(nullptr);
    ExpectVec(mo->POS, 0.02f, 0, 0);
    ExpectVec(mo->m_vMotionDir, 1, 0, 0);
    EXPECT_EQ(mo->m_bArrived, 0);
    int steps = 1;
    while (!mo->m_bArrived && steps < 1000) {
        mo->Update(nullptr);
        ++steps;
        ASSERT_LE(mo->POS.x, 1.0f) << "passed the target at step " << steps;
    }
    EXPECT_GE(steps, 50);
    EXPECT_LE(steps, 51) << "float rounding may leave one short last step";
    ExpectVec(mo->POS, 1, 0, 0);
    ExpectVec(mo->m_vMotionDir, 0, 0, 0);
    mo->Update(nullptr);
    EXPECT_EQ(mo->m_bArrived, 1) << "arrived stays set while resting on the target";
}

TEST_F(MOPose, SnapsToATargetCloserThanTheArrivalDistance)
{
    MO* mo = Add("mover");
    mo->VELOCITY = 1.0f;
    // A full update would cover 0.01, two thousand times the distance left, so the node is put
    // straight onto the target.
    mo->m_vPosTarget = D3DXVECTOR3(0.000005f, 0, 0);
    mo->Update(nullptr);
    ExpectVec(mo->POS, 0.000005f, 0, 0);
    EXPECT_EQ(mo->m_bArrived, 1);
}

TEST_F(MOPose, WithoutVelocityThePositionStaysWhateverTheTarget)
{
    // The target alone moves nothing, as the new node has a velocity of zero.
    MO* mo = Add("still");
    mo->m_vPosTarget = D3DXVECTOR3(5, 5, 5);
    mo->Update(nullptr);
    ExpectVec(mo->POS, 0, 0, 0);
}

TEST_F(MOPose, RelativeChildIsScaledButNotTurnedByItsParent)
{
    MO* parent = Add("parent");
    parent->POS = D3DXVECTOR3(5, 0, 0);
    parent->ROT = D3DXVECTOR3(0, 0, 1.5707964f);
    MO* child = Add("child", parent);
    child->m_bRelativePosition = 1;
    child->POSREL = D3DXVECTOR3(1, 0, 0);
    child->SCAL = D3DXVECTOR3(2, 2, 2);
    world.GetRoot()->Update(nullptr);
    // The child's own scale stretches its offset: 5 + 1 * 2 = 7. If the parent's quarter turn
    // counted too, the child would be at (5, 2, 0).
    ExpectVec(child->POS, 7, 0, 0);
    // With this flag the offset is used as it stands: 5 + 1 = 6.
    child->m_bUnscaledOffset = 1;
    world.GetRoot()->Update(nullptr);
    ExpectVec(child->POS, 6, 0, 0);
}

TEST_F(MOPose, RelativeRotationOverwritesTheAngularVelocityOfTheStepBefore)
{
    MO* parent = Add("parent");
    parent->ROT = D3DXVECTOR3(0, 0, 1);
    MO* child = Add("child", parent);
    child->m_bRelativeRotation = 1;
    child->ROTREL = D3DXVECTOR3(0, 0, 1);
    child->m_vAngularVelocity = D3DXVECTOR3(0, 0, 10);
    // With no time passing, only the parent's turn and the relative turn count: 1 + 1 = 2.
    frameTime = 0.0;
    world.GetRoot()->Update(nullptr);
    ExpectVec(child->ROT, 0, 0, 2);
    frameTime = 0.01;
    world.GetRoot()->Update(nullptr);
    world.GetRoot()->Update(nullptr);
    // Each update first sets the turn to 2 again and then adds 10 * 0.01. Two updates therefore
    // give 2.1 and not 2.2, so a spin does not build up on such a child.
    ExpectVec(child->ROT, 0, 0, 2.1f);
}

TEST_F(MOPose, AngularVelocityTurnsAndAnglesWrapKeepingTheirSign)
{
    MO* mo = Add("spinner");
    mo->ROT = D3DXVECTOR3(7.0f, -7.0f, 0);
    mo->m_vAngularVelocity = D3DXVECTOR3(0, 0, 100);
    mo->Update(nullptr);
    // One full turn is taken off: 7 - 6.2831853 = 0.7168147. The negative angle wraps to its
    // mirror image and not to a positive one.
    EXPECT_NEAR(mo->ROT.x, 0.7168145f, 1e-6);
    EXPECT_NEAR(mo->ROT.y, -0.7168145f, 1e-6);
    EXPECT_FLOAT_EQ(mo->ROT.z, 1.0f);
}

TEST_F(MOPose, AFrozenParentStopsItsWholeSubtree)
{
    MO* parent = Add("parent");
    parent->m_bFrozen = 1;
    MO* child = Add("child", parent);
    child->VELOCITY = 1;
    child->m_vPosTarget = D3DXVECTOR3(1, 0, 0);
    // The child has a velocity and a target of its own, so it would move if the update went past
    // the frozen parent.
    world.Update();
    ExpectVec(child->POS, 0, 0, 0);
}

TEST_F(MOPose, HandsItsPoseToItsObjects)
{
    MO* mo = Add("holder");
    mo->POS = D3DXVECTOR3(1, 2, 3);
    mo->ROT = D3DXVECTOR3(0, 0, 0.5f);
    mo->SCAL = D3DXVECTOR3(2, 1, 1);
    auto* o = new M3DObject(nullptr, mo);
    o->POSREL = D3DXVECTOR3(1, 1, 0);
    o->ROT = D3DXVECTOR3(0.25f, 0, 0);
    mo->AppendO(o);
    // Giving an object to a node does not list it in the world, so both calls are needed.
    world.GetObjectList()->Append(o);
    world.Update();
    // The node's scale applies to the object's offset: x is 1 + 1 * 2 = 3, y is 2 + 1 * 1 = 3, and
    // z stays 3.
    ExpectVec(o->m_vWorldPos, 3, 3, 3);
    ExpectVec(o->m_vWorldRot, 0.25f, 0, 0.5f);
    ExpectVec(o->m_vInheritedScale, 2, 1, 1);
}

TEST_F(MOPose, RefreshPlacesWithoutAdvancingTime)
{
    MO* mo = Add("mover");
    mo->VELOCITY = 1;
    mo->m_vPosTarget = D3DXVECTOR3(1, 0, 0);
    mo->m_vAngularVelocity = D3DXVECTOR3(1, 0, 0);
    MO* child = Add("child", mo);
    child->m_bRelativePosition = 1;
    child->POSREL = D3DXVECTOR3(0, 1, 0);
    world.Refresh(nullptr);
    // The node has both speed and spin, yet it stays put, while the child still takes its place
    // relative to it.
    ExpectVec(mo->POS, 0, 0, 0);
    ExpectVec(mo->ROT, 0, 0, 0);
    ExpectVec(child->POS, 0, 1, 0);
    // The frame time must read the same after the refresh as before it.
    EXPECT_EQ(frameTime, 0.01);
}

TEST_F(MOPose, SyncTargetFollowsTheOwnPosition)
{
    MO* mo = Add("mo");
    mo->POS = D3DXVECTOR3(1, 2, 3);
    mo->SyncTarget();
    ExpectVec(mo->m_vPosTarget, 1, 2, 3);
    // A relative node is synchronised in its relative fields only, so the absolute target keeps
    // its old value.
    mo->m_bRelativePosition = 1;
    mo->POSREL = D3DXVECTOR3(4, 5, 6);
    mo->SyncTarget();
    ExpectVec(mo->m_vPosRelTarget, 4, 5, 6);
    ExpectVec(mo->m_vPosTarget, 1, 2, 3);
}

using MOTree = SceneWorldTest;

TEST_F(MOTree, FindByNameIsDepthFirstFromTheStartIndex)
{
    MO* a = Add("a");
    // The root gets the children a, b and x in this order, with another x two levels below a. The
    // start index counts the direct children, so starting at 1 passes over everything under a.
    MO* deep = Add("x", Add("inner", a));
    MO* b = Add("b");
    MO* late = Add("x");
    MO* root = world.GetRoot();
    EXPECT_EQ(root->FindByName("x", 0), deep) << "a deeper match in an earlier child wins";
    EXPECT_EQ(root->FindByName("x", 1), late);
    EXPECT_EQ(root->FindByName("b", 0), b);
    EXPECT_EQ(root->FindByName("X", 0), nullptr) << "names are case-sensitive";
    EXPECT_EQ(a->FindByName("..", 0), root);
    EXPECT_EQ(root->FindByName("..", 0), nullptr);
    // The root has children 0 to 2. A start index past the end or below zero finds nothing.
    EXPECT_EQ(root->FindByName("a", 3), nullptr);
    EXPECT_EQ(root->FindByName("a", -1), nullptr);
}

TEST_F(MOTree, FindByPathWalksSegmentsAndParents)
{
    MO* lever = Add("lever", Add("arm", Add("machine")));
    MO* other = Add("other");
    MO* first = nullptr;
    EXPECT_EQ(other->FindByPath(&first, "../machine/arm/lever"), lever);
    // The out value receives what the first segment leads to, here the root reached by the two
    // dots.
    EXPECT_EQ(first, world.GetRoot());
    first = other;
    EXPECT_EQ(other->FindByPath(&first, ""), other);
    EXPECT_EQ(first, other) << "an empty path leaves the out value";
    EXPECT_EQ(other->FindByPath(&first, "../machine/nothing/lever"), nullptr);
    // The out pointer may be null when the caller does not need it.
    EXPECT_EQ(world.GetRoot()->FindByPath(nullptr, "machine//lever"), lever) << "empty segments are passed over";
}

TEST_F(MOTree, AncestorQueriesAndCounts)
{
    MO* element = Add("element");
    element->BKS = 1;
    MO* part = Add("part", Add("mid", element));
    EXPECT_EQ(part->FindByBks(1), element);
    // The search begins at the node itself, so an element finds itself.
    EXPECT_EQ(element->FindByBks(1), element);
    EXPECT_EQ(part->FindByBks(3), nullptr);
    EXPECT_EQ(part->FindAncestorByName("element"), element);
    EXPECT_EQ(part->GetTopAncestor(), world.GetRoot());
    EXPECT_EQ(world.GetRoot()->GetTopAncestor(), nullptr);
    EXPECT_EQ(world.GetRoot()->CountDescendants(), 3);
    // The part is a grandchild. Index and child lookups see direct children only, unlike the count
    // of descendants above.
    EXPECT_EQ(element->GetChildIndex(part), -1);
    EXPECT_EQ(world.GetRoot()->GetChildIndex(element), 0);
    EXPECT_EQ(element->GetChild(1), nullptr);
    EXPECT_EQ(element->FindChild(part), nullptr);
}

TEST_F(MOTree, FindChildConnectedToSearchesDirectChildrenByLink)
{
    MO* target = Add("target");
    Add("plain");
    MO* linked = Add("linked");
    linked->m_pLinkedMO = target;
    EXPECT_EQ(world.GetRoot()->FindChildConnectedTo(target), linked);
    // The link is followed one way: the target is found through the node that points at it, and
    // not the other way round.
    EXPECT_EQ(world.GetRoot()->FindChildConnectedTo(linked), nullptr);
}

TEST_F(MOTree, MoveChildrenKeepsOrderBehindExistingChildren)
{
    MO* destination = Add("destination");
    Add("d0", destination);
    MO* source = Add("source");
    MO* s0 = Add("s0", source);
    MO* s1 = Add("s1", source);
    world.MoveChildren(destination, source);
    ASSERT_EQ(destination->GetChildCount(), 3);
    EXPECT_EQ(destination->GetChild(1), s0);
    EXPECT_EQ(destination->GetChild(2), s1);
    EXPECT_EQ(s1->GetParent(), destination);
    EXPECT_EQ(source->GetChildCount(), 0);
    // Moving from a node that is already empty changes nothing.
    world.MoveChildren(destination, source);
    EXPECT_EQ(destination->GetChildCount(), 3);
}

TEST_F(MOTree, ReparentMovesWithoutDeleting)
{
    MO* a = Add("a");
    MO* b = Add("b");
    MO* mo = Add("mo", a);
    world.Reparent(b, mo);
    EXPECT_EQ(a->GetChildCount(), 0);
    EXPECT_EQ(b->GetChild(0), mo);
    EXPECT_EQ(mo->GetParent(), b);

    // A top-level script block is listed under the root without a parent; a clone is listed nowhere.
    MO* top = world.CreateMO("top");
    // The node is in the root's list but knows no parent. Reparent must find and remove it there,
    // or it would be listed twice.
    world.GetRoot()->GetChildren().AddTail(top);
    MO* copy = a->Clone(&world, nullptr);
    world.Reparent(b, top);
    world.Reparent(b, copy);
    EXPECT_EQ(world.GetRoot()->GetChildCount(), 2) << "the root keeps only a and b";
    EXPECT_EQ(world.GetRoot()->FindChild(top), nullptr);
    // The three are mo, top and the copy, in the order they were moved.
    EXPECT_EQ(b->GetChildCount(), 3);
    EXPECT_EQ(b->GetChild(1), top);
    EXPECT_EQ(top->GetParent(), b);
    EXPECT_EQ(b->GetChild(2), copy);
    EXPECT_EQ(copy->GetParent(), b);
}

TEST_F(MOTree, RemovingAnMODeletesItsObjectsFromTheWorldList)
{
    MO* a = Add("a");
    MO* child = Add("child", a);
    for (MO* mo : {a, child}) {
        auto* o = new M3DObject(nullptr, mo);
        mo->AppendO(o);
        world.GetObjectList()->Append(o);
    }
    ASSERT_EQ(world.GetObjectList()->GetCount(), 2);
    // Removing the parent also deletes the child, so the objects of both have to leave the world's
    // list, which would otherwise keep pointers to deleted objects.
    world.GetRoot()->RemoveChild(a, 1);
    EXPECT_EQ(world.GetObjectList()->GetCount(), 0);
    EXPECT_EQ(world.GetRoot()->GetChildCount(), 0);
}

TEST_F(MOTree, ParticleSystemsLeaveTheListWithTheirMO)
{
    MO* mo = Add("smoker");
    MOParticleRecord* box = mo->AddParticleSystem(7, M3DOMParticleList::kTypeBox, nullptr, 0);
    mo->AddParticleSystem(8, M3DOMParticleList::kTypeCone, nullptr, 1);
    ASSERT_EQ(particles.GetCount(), 2);
    // The entry has one pointer for each type of system, and only the one for the requested type
    // is filled.
    EXPECT_NE(box->entry->box, nullptr);
    EXPECT_EQ(box->entry->cone, nullptr);
    EXPECT_EQ(mo->GetParticleRecord(7), box);
    EXPECT_EQ(mo->GetParticleRecord(9), nullptr);
    // The particle list does not belong to the world, so clearing the world must take its systems
    // out of the list.
    world.Clear();
    EXPECT_EQ(particles.GetCount(), 0);
}

TEST_F(MOTree, VisibilityHitAndScaleReachTheWholeSubtree)
{
    MO* top = Add("top");
    MO* child = Add("child", top);
    auto* o = new M3DObject(nullptr, child);
    child->AppendO(o);
    world.GetObjectList()->Append(o);
    top->SetVisible(0);
    top->SetHit(0);
    // The last argument of 0 leaves the node itself unscaled. Its children and their objects still
    // take the new scale.
    top->SetScale(2, 3, 4, 0);
    EXPECT_EQ(child->m_bVisible, 0);
    EXPECT_EQ(o->VISIBLE, 0);
    EXPECT_EQ(o->HIT, 0);
    ExpectVec(top->SCAL, 1, 1, 1);
    ExpectVec(child->SCAL, 2, 3, 4);
    ExpectVec(o->m_vInheritedScale, 2, 3, 4);
}

TEST_F(MOTree, CloneCopiesFieldsChildrenAndObjectsIntoTheTargetWorld)
{
    MO* tmpl = Add("tmo_thing");
    tmpl->ID = 12;
    tmpl->VALF = 0.5f;
    tmpl->POS = D3DXVECTOR3(1, 2, 3);
    tmpl->VALB = 0x10;
    MO* part = Add("part", tmpl);
    part->m_bRelativePosition = 1;
    auto* o = new M3DObject(nullptr, part);
    o->SetName("to_part");
    o->VALUE = 3.0f;
    part->AppendO(o);
    world.GetObjectList()->Append(o);

    double otherTime = 0;
    // The target world has its own clock and object list but shares the tag types and the particle
    // list with the source.
    M3DOMWorld target(nullptr, nullptr, nullptr, nullptr, &otherTime, &otherTime, &tagTypes, &particles);
    MO* copy = tmpl->Clone(&target, nullptr);
    // A clone is listed nowhere, so it is added to the target's root by hand. This does not set
    // its parent, which stays null.
    target.GetRoot()->GetChildren().AddTail(copy);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_STREQ(copy->NAME, "tmo_thing");
    EXPECT_EQ(copy->ID, 12);
    EXPECT_FLOAT_EQ(copy->VALF, 0.5f);
    EXPECT_EQ(copy->VALB, 0x10);
    ExpectVec(copy->POS, 1, 2, 3);
    ASSERT_EQ(copy->GetChildCount(), 1);
    MO* partCopy = copy->GetChild(0);
    EXPECT_NE(partCopy, part);
    EXPECT_EQ(partCopy->GetParent(), copy);
    EXPECT_EQ(partCopy->m_bRelativePosition, 1);
    EXPECT_EQ(partCopy->GetWorld(), &target);
    ASSERT_EQ(partCopy->GetOCount(), 1);
    M3DObject* oCopy = partCopy->GetO(0);
    EXPECT_NE(oCopy, o);
    EXPECT_EQ(oCopy->m_pOwner, partCopy);
    EXPECT_STREQ(oCopy->m_szName, "to_part");
    EXPECT_FLOAT_EQ(oCopy->VALUE, 3.0f);
    // The copied object is registered in the target world, and the source world keeps just its own
    // one.
    EXPECT_EQ(target.GetObjectList()->GetAt(0), oCopy);
    EXPECT_EQ(world.GetObjectList()->GetCount(), 1);
}

TEST_F(MOTree, NamesAreCutToTheirFields)
{
    std::string longName(200, 'n');
    MO* mo = Add(longName.c_str());
    // The 200 characters are cut to 79, which leaves room for the closing zero in a field of 80.
    EXPECT_EQ(std::strlen(mo->NAME), 79u);
}

using MOWrite = SceneWorldTest;

// Write allocates the buffer and hands it back through the pointer, and the caller frees it with
// delete[]. Starting from null means there is no text before. A buffer left null becomes an empty
// string, since a std::string must not be built from null.
std::string Written(MO* mo)
{
    char* text = nullptr;
    mo->Write(text, 0);
    std::string s = text ? text : "";
    delete[] text;
    return s;
}

TEST_F(MOWrite, WritesOnlyFieldsThatDifferFromTheirDefaults)
{
    MO* plain = Add("mo_plain");
    EXPECT_EQ(Written(plain), "mo_plain\r\n{\r\n}\r\n");

    MO* mo = Add("tmo_ball");
    mo->POS = D3DXVECTOR3(1, 0.5f, -2);
    mo->ROT = D3DXVECTOR3(0, 0, 1.5f);
    mo->SCAL = D3DXVECTOR3(2, 1, 1);
    mo->ID = 3;
    mo->BKS = 1;
    mo->VALF = 0.25f;
    mo->VALN = 4;
    mo->GOAL = 1;
    mo->COUNT = 2;
    mo->TAGSNAP = 1;
    // Zero is a real link number here, so it is written; the value for no link is -1.
    mo->CONNECTED_TO = 0;
    mo->FIXED = 1;
    mo->UNLOCKED = 1;
    mo->VALB = 200;
    // The velocity is set but does not appear in the text expected below.
    mo->VELOCITY = 9;
    auto* o = new M3DObject(nullptr, mo);
    o->SetName("to_ball");
    o->POSREL = D3DXVECTOR3(0.5f, 0, 0);
    o->ID = 0;
    mo->AppendO(o);
    world.GetObjectList()->Append(o);
    Add("mo_child", mo);
    // Whole numbers are written without decimals and other vector parts with five. Objects come
    // before child nodes, each level indented by one more tab.
    EXPECT_EQ(Written(mo), "tmo_ball\r\n{\r\n"
                           "\tPOS 1, 0.50000, -2\r\n"
                           "\tROT xyz 0, 0, 1.50000\r\n"
                           "\tSCAL 2, 1, 1\r\n"
                           "\tID 3\r\n\tBKS 1\r\n\tVALF 0.250000\r\n\tVALN 4\r\n\tGOAL 1\r\n\tCOUNT 2\r\n"
                           "\tTAGSNAP 1\r\n\tCONNECTED_TO 0\r\n\tFIXED 1\r\n\tUNLOCKED 1\r\n\tVALB 200\r\n"
                           "\t3DO to_ball\r\n\t{\r\n\t\tPOSREL 0.50000, 0, 0\r\n\t\tID 0\r\n\t}\r\n"
                           "\tmo_child\r\n\t{\r\n\t}\r\n"
                           "}\r\n");
}

TEST_F(MOWrite, RelativePoseIsAlwaysWritten)
{
    MO* mo = Add("mo_rel");
    mo->m_bRelativePosition = 1;
    mo->m_bRelativeRotation = 1;
    mo->POS = D3DXVECTOR3(5, 5, 5);
    // The relative values are written even at zero, because their presence marks the node as
    // relative. The absolute position of 5, 5, 5 is left out.
    EXPECT_EQ(Written(mo), "mo_rel\r\n{\r\n\tPOSREL 0, 0, 0\r\n\tROTREL xyz 0, 0, 0\r\n}\r\n");
}

// A tree of 300 MOs in five levels with every written field in use, and 3DOs on every third MO: written
// after a text already held, it gives the stored bytes.
TEST_F(MOWrite, ALargeTreeIsWrittenByteForByteAfterTheTextBefore)
{
    MO* top = Add("mo_level");
    std::vector<MO*> mos{top};
    for (int i = 1; i < 300; ++i) {
        // Node i hangs under node (i - 1) / 4, so a node has at most four children: 1 to 4 go
        // under the top and 5 to 8 under node 1. The levels hold 1, 4, 16, 64 and the remaining
        // 215 nodes.
        MO* mo = Add(("tmo_part_" + std::to_string(i)).c_str(), mos[static_cast<size_t>((i - 1) / 4)]);
        const float f = static_cast<float>(i);
        // The remainders switch the fields on and off at different intervals, so the tree mixes
        // many combinations of written and omitted fields.
        mo->m_bRelativePosition = i % 2;
        mo->POS = D3DXVECTOR3(f, -f / 8, 0);
        mo->POSREL = D3DXVECTOR3(f / 3, 0, 1);
        mo->m_bRelativeRotation = i % 5 == 0;
        mo->ROT = D3DXVECTOR3(0, 0, f / 100);
        mo->ROTREL = D3DXVECTOR3(f / 7, 0, 0);
        mo->SCAL = i % 3 ? D3DXVECTOR3(1, 1, 1) : D3DXVECTOR3(2, 0.5f, 1);
        mo->ID = i;
        mo->BKS = i % 4;
        mo->VALF = f / 16;
        mo->VALN = i % 6;
        mo->GOAL = i % 7 == 0;
        mo->COUNT = 1 + i % 2;
        mo->TAGSNAP = i % 9 == 0;
        mo->CONNECTED_TO = i % 11 - 1;
        mo->FIXED = i % 13 == 0;
        mo->UNLOCKED = i % 17 == 0;
        // The value wraps at 256, so node 256 gets 0 and node 299 gets 43.
        mo->VALB = static_cast<BYTE>(i);
        if (i % 3 == 0) {
            auto* o = new M3DObject(nullptr, mo);
            o->SetName(("to_part_" + std::to_string(i)).c_str());
            o->POSREL = D3DXVECTOR3(0, f / 4, 0);
            o->ROT = D3DXVECTOR3(f / 50, 0, 0);
            o->ID = i % 2 ? -1 : i;
            mo->AppendO(o);
            world.GetObjectList()->Append(o);
        }
        mos.push_back(mo);
    }
    // Six characters and the closing zero need 7 bytes. The buffer must come from new[], because
    // Write replaces it with a longer one.
    char* text = new char[7];
    std::memcpy(text, "head\r\n", 7);
    // The pointer may be different after this call, so the text is read and freed through the
    // updated one.
    top->Write(text, 1);
    const std::string written = text;
    delete[] text;
    EXPECT_EQ(written, test_files::Read(std::string(NOLT_FIXTURES) + "/scene/written_tree.txt"));
}
