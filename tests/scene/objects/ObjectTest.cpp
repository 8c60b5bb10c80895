// 3DOs and their list: world matrices, tags and snapping, clone, the writer, picking and overlaps.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ModelBench.h"
#include "SceneWorldFixture.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"

namespace {

const float kHalfPi = 1.5707964f;
const D3DXVECTOR3 ORIGIN(0, 0, 0);
const D3DXVECTOR3 UP_Z(0, 0, 1);
const D3DXVECTOR3 DOWN_Z(0, 0, -1);

// Gives each test the same four tag types. A tag gets its type from a type name contained in its
// own name, so PipeR and b_Pipe are both of type Pipe.
class ObjectTest : public RenderedWorldTest {
protected:
    ObjectTest()
    {
        // The second argument is the type's code. The third is set for Magnet alone, whose tags
        // may join whichever way they face. Wheel's 255 falls among the codes of 250 and up, whose
        // links DisconnectBks3Tags keeps.
        pipe = tagTypes.Add("Pipe", 1, 0);
        tagTypes.Add("Gear", 5, 0);
        tagTypes.Add("Wheel", 255, 0);
        tagTypes.Add("Magnet", 11, 1);
    }

    // A 3DO of the model on the MO, with its tags loaded.
    M3DObject* Part(MO* mo, const char* model)
    {
        M3DObject* o = mo->AddO("to_part", model, ORIGIN);
        EXPECT_NE(o, nullptr);
        // EXPECT_NE records a failure but does not leave the method, so a null object still has to
        // be kept from LoadTags.
        if (o)
            o->LoadTags(&tagTypes);
        return o;
    }
    // An MO at x holding one 3DO whose model has the tag.
    MO* TaggedMO(const char* name, const char* model, float x)
    {
        MO* mo = Add(name);
        // This sets only the MO's own position. Tests call world.Update() before they use the
        // tags, because tag positions are in world space.
        mo->POS = D3DXVECTOR3(x, 0, 0);
        Part(mo, model);
        return mo;
    }

    M3DOMTagType* pipe;
};

// Transforms p as a point, not a direction, so the matrix's translation takes part.
D3DXVECTOR3 Through(const D3DXMATRIX& m, D3DXVECTOR3 p)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

void ExpectNear(const D3DXVECTOR3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5);
    EXPECT_NEAR(v.y, y, 1e-5);
    EXPECT_NEAR(v.z, z, 1e-5);
}

TEST_F(ObjectTest, WorldMatrixScalesThenTurnsAboutXZYThenMoves)
{
    // Each row fails if two steps change places. In the first, the x turn leaves (1, 0, 0) alone
    // and the z turn takes it to (0, 1, 0); with z first, the x turn would carry it on to (0, 0,
    // 1). In the last, turning and then moving gives (5, 1, 0), while moving first would give (0,
    // 6, 0).
    const struct {
        D3DXVECTOR3 rotation, scale, position, point, expected;
    } cases[] = {
        {{kHalfPi, 0, kHalfPi}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},  // x before z
        {{0, kHalfPi, kHalfPi}, {1, 1, 1}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // z before y
        {{0, 0, kHalfPi}, {2, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 2, 0}},        // scale first
        {{0, 0, kHalfPi}, {1, 1, 1}, {5, 0, 0}, {1, 0, 0}, {5, 1, 0}},        // move last
    };
    M3DObject o(nullptr, nullptr);
    for (const auto& c : cases) {
        o.m_vWorldRot = c.rotation;
        o.m_vInheritedScale = c.scale;
        o.m_vWorldPos = c.position;
        o.UpdateWorldMatrix();
        ExpectNear(Through(o.m_mWorld, c.point), c.expected.x, c.expected.y, c.expected.z);
    }
}

TEST_F(ObjectTest, WorldRotationWrapsKeepingItsSignAndOnlyDynamicShadowsMarkMoved)
{
    M3DObject o(nullptr, nullptr);
    // One full turn is about 6.2831853, so 7 becomes 0.7168147. The angle -7 becomes -0.7168147
    // and not the equivalent 5.5663706, because the sign is kept.
    o.m_vWorldRot = D3DXVECTOR3(7.0f, -7.0f, 0.5f);
    // Cleared by hand, so that a 1 found later can only come from UpdateWorldMatrix.
    o.m_bMoved = 0;
    o.UpdateWorldMatrix();
    EXPECT_NEAR(o.m_vWorldRot.x, 0.7168145f, 1e-6);
    EXPECT_NEAR(o.m_vWorldRot.y, -0.7168145f, 1e-6);
    EXPECT_EQ(o.m_bMoved, 0);
    o.DYN_SHADOW = 1;
    o.UpdateWorldMatrix();
    EXPECT_EQ(o.m_bMoved, 1);
}

TEST_F(ObjectTest, TagsAreCopiedTypedAndSortedByNameWithoutRegardToCase)
{
    // Ignoring case, A_Gear and a_Gear tie and stay in model order, 1 before 3, followed by b_Pipe
    // and Cpipe. Cpipe ends up without a type because the search for a type name does respect
    // case: "pipe" is not "Pipe".
    bench.Model("m_tags", {{"b_Pipe", {0, 1, 0}, UP_Z},
                           {"A_Gear", {0, 0, 0}, UP_Z},
                           {"Cpipe", {0, 0, 0}, UP_Z},
                           {"a_Gear", {0, 0, 0}, UP_Z}});
    MO* mo = Add("mo");
    mo->POS = D3DXVECTOR3(1, 0, 0);
    mo->Update(nullptr);
    M3DObject* o = mo->AddO("to_tags", "m_tags", ORIGIN);
    ASSERT_NE(o, nullptr);
    // Has to come before LoadTags. No update follows the loading, yet the tags are expected in
    // world space, so LoadTags relies on the object's placement being up to date.
    mo->UpdateOs();
    ASSERT_EQ(o->LoadTags(&tagTypes), 4);
    const struct {
        const char* name;
        int modelTag;
        int code;
    } expected[] = {{"A_Gear", 1, 5}, {"a_Gear", 3, 5}, {"b_Pipe", 0, 1}, {"Cpipe", 2, -1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        CTag* tag = o->GetTag(i);
        EXPECT_STREQ(tag->name, expected[i].name);
        EXPECT_EQ(tag->index, i);
        EXPECT_EQ(tag->modelTag, expected[i].modelTag) << "equal names keep their model order";
        EXPECT_EQ(tag->owner, o);
        EXPECT_EQ(tag->connected, nullptr);
        EXPECT_EQ(tag->type ? tag->type->code : -1, expected[i].code);
    }
    // The MO stands at x = 1 and the tag at y = 1 in the model, which makes (1, 1, 0) in the
    // world.
    ExpectNear(o->GetTag(2)->position, 1, 1, 0);
    ExpectNear(o->GetTag(2)->direction, 0, 0, 1);
    EXPECT_EQ(o->GetTag(4), nullptr);
    EXPECT_EQ(o->GetTag(-1), nullptr);
}

TEST_F(ObjectTest, TagDistanceNeedsTheSameFreeTypeAndFacingDirections)
{
    // The empty braces zero both tags, so neither starts with a partner.
    CTag a{}, b{};
    M3DOMTagType* gear = tagTypes.FindInName("Gear");
    M3DOMTagType* magnet = tagTypes.FindInName("Magnet");
    a.position = D3DXVECTOR3(0, 0, 0);
    b.position = D3DXVECTOR3(0.01f, 0, 0);
    // Serves only as a partner that is not null; its contents do not matter.
    CTag other{};
    // The first row is a pair that may join, 0.01 apart. The next four each spoil one condition
    // and get kNoDistance. The last has both tags facing the same way, which the Magnet type
    // allows.
    const struct {
        const char* what;
        M3DOMTagType *typeA, *typeB;
        D3DXVECTOR3 dirB;
        CTag* connectedA;
        float expected;
    } cases[] = {
        {"facing", pipe, pipe, DOWN_Z, nullptr, 0.01f},
        {"same direction", pipe, pipe, UP_Z, nullptr, M3DObject::kNoDistance},
        {"different types", pipe, gear, DOWN_Z, nullptr, M3DObject::kNoDistance},
        {"untyped", nullptr, pipe, DOWN_Z, nullptr, M3DObject::kNoDistance},
        {"connected", pipe, pipe, DOWN_Z, &other, M3DObject::kNoDistance},
        {"any orientation", magnet, magnet, UP_Z, nullptr, 0.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        a.type = c.typeA;
        b.type = c.typeB;
        a.direction = UP_Z;
        b.direction = c.dirB;
        a.connected = c.connectedA;
        EXPECT_FLOAT_EQ(M3DObject::TagDistance(&a, &b), c.expected);
    }
}

TEST_F(ObjectTest, ConnectTagsSnapsFacingTagsCloserThanTheSnapDistance)
{
    bench.Model("m_right", {{"PipeR", {0, 0, 0}, UP_Z}});
    bench.Model("m_left", {{"PipeL", {0, 0, 0}, DOWN_Z}});
    // The limit of 0.04 is itself excluded. ConnectTags counts tags and not links, so one joined
    // pair gives 2.
    const struct {
        float gap;
        int connected;
    } cases[] = {{0.039f, 2}, {0.04f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        // Empties the world so that the MOs of the previous gap cannot take part.
        world.Clear();
        MO* a = TaggedMO("a", "m_right", 0);
        MO* b = TaggedMO("b", "m_left", c.gap);
        // Brings the tags to their world positions; without it the gap between a and b would not
        // show in them.
        world.Update();
        EXPECT_EQ(a->ConnectTags(b), c.connected);
        CTag* ta = a->GetO(0)->GetTag(0);
        CTag* tb = b->GetO(0)->GetTag(0);
        EXPECT_EQ(ta->connected, c.connected ? tb : nullptr);
        EXPECT_EQ(tb->connected, c.connected ? ta : nullptr);
        EXPECT_EQ(a->ConnectTags(b), 0) << "connected tags are skipped";
    }
}

// The partner of a deleted or reloaded tag array is left free, not pointing into freed memory (the
// disconnect after it would write there).
TEST_F(ObjectTest, DeletedOrReloadedTagsLeaveTheirPartnersFree)
{
    bench.Model("m_right", {{"PipeR", {0, 0, 0}, UP_Z}});
    bench.Model("m_left", {{"PipeL", {0, 0, 0}, DOWN_Z}});
    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reloaded" : "deleted");
        world.Clear();
        MO* a = TaggedMO("a", "m_right", 0);
        MO* b = TaggedMO("b", "m_left", 0.01f);
        world.Update();
        ASSERT_EQ(a->ConnectTags(b), 2);
        if (reload) {
            EXPECT_EQ(b->GetO(0)->LoadTags(&tagTypes), 1);
        } else {
            // In this case b and its tags are gone afterwards, so from here on only a's side may
            // be read.
            world.GetRoot()->RemoveChild(b, 1);
        }
        CTag* ta = a->GetO(0)->GetTag(0);
        EXPECT_EQ(ta->connected, nullptr);
        if (reload) {
            EXPECT_EQ(b->GetO(0)->GetTag(0)->connected, nullptr);
        }
        a->GetO(0)->DisconnectTags();
    }
}

TEST_F(ObjectTest, ConnectAllTagsPairsElementsAndBks3LinksBreakButConnectorsStay)
{
    // Both tags of a model share one point, so it is the type alone that keeps a Pipe from pairing
    // with a Wheel.
    bench.Model("m_both", {{"PipeR", {0, 0, 0}, UP_Z}, {"WheelR", {0, 0, 0}, UP_Z}});
    bench.Model("m_both_left", {{"PipeL", {0, 0, 0}, DOWN_Z}, {"WheelL", {0, 0, 0}, DOWN_Z}});
    MO* elements = Add("elements");
    MO* a = Add("a", elements);
    Part(a, "m_both");
    MO* b = Add("b", elements);
    // Only b has BKS 3, yet the links are later broken by a call on a: it is enough that the
    // partner's MO has the value.
    b->BKS = 3;
    Part(b, "m_both_left");
    world.Update();
    // Two links, Pipe to Pipe and Wheel to Wheel, with both ends counted.
    EXPECT_EQ(elements->ConnectAllTags(elements), 4);
    EXPECT_EQ(a->CountTagsOfType(1), 1);
    CTag* wheel = a->FindTagByName("Wheel");
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(a->FindTagInSubtree(255, 0), wheel);
    // The index counts only tags of the given code. WheelR is second in the object's sorted tags
    // but first among those with code 255, hence 0. A tag that is not of the code gives -1.
    EXPECT_EQ(a->IndexOfTag(255, wheel), 0);
    EXPECT_EQ(a->IndexOfTag(1, wheel), -1);
    CTag* pipeTag = a->FindTagByName("Pipe");
    // Set on the partner's end, to show below that breaking the link puts the value back to 0
    // there too.
    pipeTag->connected->connectorValue = 2.5f;
    a->SetTagValues(1, 7);
    EXPECT_EQ(pipeTag->lockedMark, 7u);

    CTag* partner = pipeTag->connected;
    // Two is the two ends of the Pipe link; the Wheel link is left alone.
    EXPECT_EQ(a->DisconnectBks3Tags(), 2);
    EXPECT_EQ(pipeTag->connected, nullptr);
    EXPECT_EQ(partner->connected, nullptr);
    EXPECT_FLOAT_EQ(partner->connectorValue, 0.0f);
    EXPECT_NE(wheel->connected, nullptr) << "codes 250 and up stay connected";
    // Unlike the call above, this one breaks links of any code, the Wheel's included.
    elements->DisconnectAllTags();
    EXPECT_EQ(wheel->connected, nullptr);
    EXPECT_EQ(b->FindTagByName("Wheel")->connected, nullptr);
}

TEST_F(ObjectTest, NearestTagOfASubtreeReplacesOnlyOnStrictlySmallerDistances)
{
    bench.Model("m_far", {{"PipeA", {0.5f, 0, 0}, UP_Z}});
    bench.Model("m_near", {{"PipeB", {0.1f, 0, 0}, UP_Z}});
    MO* element = Add("element");
    Part(element, "m_far");
    MO* child = Add("child", element);
    Part(child, "m_near");
    world.Update();
    // Zeroed, the probe sits at the origin and has no partner. A connected probe would get
    // kNoDistance from every tag.
    CTag probe{};
    probe.type = pipe;
    probe.direction = DOWN_Z;
    CTag* found = nullptr;
    M3DObject* foundO = nullptr;
    // The element's own tag is 0.5 away and the child's 0.1, so the search has to go on into the
    // children, and it reports both the tag and the object holding it.
    EXPECT_NEAR(element->FindNearestTag(&found, &foundO, &probe), 0.1f, 1e-6);
    EXPECT_STREQ(found->name, "PipeB");
    EXPECT_EQ(foundO, child->GetO(0));
    probe.type = tagTypes.FindInName("Gear");
    // Reset so that PipeB from the search before cannot pass for a result; a search without a
    // match must leave null here.
    found = nullptr;
    EXPECT_FLOAT_EQ(element->FindNearestTag(&found, &foundO, &probe), M3DObject::kNoDistance);
    EXPECT_EQ(found, nullptr);
}

TEST_F(ObjectTest, CloneHasFreshTagsAndItsOwnPrivateShader)
{
    bench.Model("m_clone", {{"PipeA", {0, 0, 0}, UP_Z}});
    bench.Model("m_mate", {{"PipeB", {0, 0, 0}, DOWN_Z}});
    MO* a = TaggedMO("a", "m_clone", 0);
    MO* b = TaggedMO("b", "m_mate", 0);
    world.Update();
    // The source is connected before it is cloned, so that a copied link would show up in the
    // clone's tag.
    ASSERT_EQ(a->ConnectTags(b), 2);
    M3DObject* source = a->GetO(0);
    source->ROT = D3DXVECTOR3(0, 0, 1);
    source->VALUE = 4.0f;
    // With a private shader on the source, Clone has to make another one for the copy. Sharing it
    // would leave two objects that both count as its owner.
    CShader* own = source->MakeOwnShader();
    M3DObject* copy = source->Clone(b, &tagTypes);
    EXPECT_EQ(copy->m_pOwner, b);
    EXPECT_EQ(copy->GetTagCount(), 1);
    EXPECT_NE(copy->GetTag(0), source->GetTag(0));
    EXPECT_EQ(copy->GetTag(0)->connected, nullptr);
    EXPECT_EQ(copy->GetTag(0)->owner, copy);
    EXPECT_FLOAT_EQ(copy->ROT.z, 1);
    EXPECT_FLOAT_EQ(copy->VALUE, 4.0f);
    EXPECT_EQ(copy->m_bMoved, 1);
    EXPECT_EQ(copy->m_bOwnsShader, 1);
    EXPECT_NE(copy->m_pShader, own);
    EXPECT_EQ(source->m_pShader, own);
    // Clone names b as the owner, but the copy is still the test's to delete.
    delete copy;
}

// Write points text at a buffer made with new[], which the caller has to free. The text is copied
// into a string first.
std::string Written(M3DObject& o)
{
    char* text = nullptr;
    o.Write(text, 1);
    std::string s = text;
    delete[] text;
    return s;
}

TEST_F(ObjectTest, WriterWritesOnlyFieldsThatDifferFromTheirDefaults)
{
    // A vector is written whole as soon as one component differs from its default. Whole numbers
    // appear without decimals and others with five, as in 0.50000. The default ID is -1, so an ID
    // of 0 is written.
    const struct {
        D3DXVECTOR3 posRel, rot, scal;
        int id;
        const char* body;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, -1, ""},
        {{1, 0, 0}, {0, 0, 0}, {2, 1, 1}, -1, "\t\tPOSREL 1, 0, 0\r\n\t\tSCAL 2, 1, 1\r\n"},
        {{0.5f, 0, 0}, {0, 0, -2}, {1, 1, 1}, 0, "\t\tPOSREL 0.50000, 0, 0\r\n\t\tROT xyz 0, 0, -2\r\n\t\tID 0\r\n"},
    };
    for (const auto& c : cases) {
        M3DObject o(nullptr, nullptr);
        o.SetName("to_w");
        o.POSREL = c.posRel;
        o.ROT = c.rot;
        o.SCAL = c.scal;
        o.ID = c.id;
        // VALUE 3 and HIT 0 appear in none of the expected texts, so the writer must treat them as
        // defaults.
        o.VALUE = 3;
        o.HIT = 0;
        EXPECT_EQ(Written(o), std::string("\t3DO to_w\r\n\t{\r\n") + c.body + "\t}\r\n");
    }
}

TEST_F(ObjectTest, PickReturnsTheHitObjectWithTheSmallestWorldZ)
{
    bench.Model("m_ball", {});
    // The ray comes down from z = 10 and meets the ball at 2 first, but the one at 1 is wanted.
    // The two lower balls are out of the running: 0.5 has HIT off and 0.25 is invisible.
    const struct {
        float z;
        int hit, visible;
    } parts[] = {{2.0f, 1, 1}, {1.0f, 1, 1}, {0.5f, 0, 1}, {0.25f, 1, 0}};
    M3DObject* objects[4];
    for (int i = 0; i < 4; ++i) {
        MO* mo = Add("ball");
        mo->POS = D3DXVECTOR3(0, 0, parts[i].z);
        objects[i] = Part(mo, "m_ball");
        objects[i]->HIT = parts[i].hit;
        objects[i]->VISIBLE = parts[i].visible;
    }
    // Billboard is a name the list accepts without a model file from the bench. The object is
    // there to show that Pick still returns a ball.
    M3DObject* board = Add("board")->AddO("to_board", "Billboard", ORIGIN);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->m_bBillboard, 1);
    world.Update();
    const D3DXVECTOR3 origin(0, 0, 10), down(0, 0, -1);
    EXPECT_EQ(list.Pick(&origin, &down), objects[1]) << "not the one the ray meets first";
    // Written straight into the world positions, with no update afterwards that would overwrite
    // them. With the remaining candidates at 9999 and 9999.5, Pick finds nothing.
    objects[1]->m_vWorldPos.z = 9999.0f;
    objects[0]->m_vWorldPos.z = 9999.5f;
    EXPECT_EQ(list.Pick(&origin, &down), nullptr);
    // A model that cannot be loaded yields null and no object, so callers of Add have to check.
    EXPECT_EQ(list.Add("to_none", "no_such_model", ORIGIN, nullptr), nullptr);
}

TEST_F(ObjectTest, OverlapSkipsExcludedValuesAndTheNeverOverlappingValue)
{
    // The collision spheres have the default radius of 0.5. They reach each other at a distance of
    // 0.5 but not at 5.
    bench.Model("m_disc", {});
    MO* a = TaggedMO("a", "m_disc", 0);
    MO* b = TaggedMO("b", "m_disc", 0.5f);
    MO* far = TaggedMO("far", "m_disc", 5);
    world.Update();
    M3DObject* oa = a->GetO(0);
    M3DObject* ob = b->GetO(0);
    EXPECT_EQ(list.TestOverlap(oa, ob, 5.0f), 1);
    EXPECT_EQ(list.TestOverlap(oa, far->GetO(0), 5.0f), 0);
    EXPECT_EQ(world.MOsOverlap(a, b, 5.0f), 1);
    EXPECT_EQ(world.MOsOverlap(a, a, 5.0f), 0);
    // The excluded value passed is 5, so it is the 4 by itself that rules the overlap out.
    ob->VALUE = 4.0f;
    EXPECT_EQ(list.TestOverlap(oa, ob, 5.0f), 0);
    // The same VALUE of 3 is refused when 3 is passed as the excluded value and accepted when 5
    // is.
    ob->VALUE = 3.0f;
    EXPECT_EQ(list.TestOverlap(oa, ob, 3.0f), 0);
    EXPECT_EQ(list.TestOverlap(oa, ob, 5.0f), 1);
    // An object with neither model nor owner must give 0 and not crash the test.
    M3DObject bare(nullptr, nullptr);
    EXPECT_EQ(list.TestOverlap(oa, &bare, 5.0f), 0);
}

TEST_F(ObjectTest, SubtreeOverlapTestsEveryPairButTheSameMO)
{
    bench.Model("m_disc", {});
    MO* left = Add("left");
    MO* leftPart = Add("left_part", left);
    Part(leftPart, "m_disc");
    // Left on the same spot as left_part, so that the subtree does overlap within itself.
    MO* leftOther = Add("left_other", left);
    Part(leftOther, "m_disc");
    MO* right = Add("right");
    MO* rightPart = Add("right_part", right);
    rightPart->POS = D3DXVECTOR3(10, 0, 0);
    Part(rightPart, "m_disc");
    world.Update();
    EXPECT_EQ(world.SubtreesOverlap(left, left, 5.0f), 0) << "even though its own parts overlap";
    EXPECT_EQ(world.SubtreesOverlap(left, right, 5.0f), 0);
    // The object belongs to left_part, and left_other, lying on the same spot, is the sibling it
    // meets.
    EXPECT_EQ(world.ObjectOverlapsChildren(left, leftPart->GetO(0), 5.0f), 1);
    rightPart->POS = D3DXVECTOR3(0.5f, 0, 0);
    // The new POS counts only after an update; until then the overlap test would still find the
    // part at x = 10.
    world.Update();
    EXPECT_EQ(world.SubtreesOverlap(left, right, 5.0f), 1);
}

TEST_F(ObjectTest, CentreSpansTheModelBoundsOfTheWholeSubtree)
{
    bench.Model("m_disc", {});
    MO* parent = TaggedMO("parent", "m_disc", 0);
    MO* child = Add("child", parent);
    // With the flag set the child is placed by POSREL, 1 along x from its parent at 0. Two equal
    // models at 0 and 1 have their common middle at 0.5.
    child->m_bRelativePosition = 1;
    child->POSREL = D3DXVECTOR3(1, 0, 0);
    Part(child, "m_disc");
    world.Update();
    D3DXVECTOR3 centre;
    parent->GetCenter(&centre);
    ExpectNear(centre, 0.5f, 0, 0);
    // An MO without objects must write zeros; centre still holds 0.5 from the call before, so
    // leaving it untouched would fail.
    Add("empty")->GetCenter(&centre);
    ExpectNear(centre, 0, 0, 0);
}

TEST_F(ObjectTest, InvisibleObjectsKeepTheirMatricesAndTags)
{
    bench.Model("m_hidden", {{"PipeH", {0, 0, 0}, UP_Z}});
    MO* mo = TaggedMO("mo", "m_hidden", 1);
    world.Update();
    M3DObject* o = mo->GetO(0);
    ExpectNear(o->GetTag(0)->position, 1, 0, 0);
    // While hidden, the object still gets its new world position, 3, but the matrix and the tags
    // stay at 1. Code that reads tags of hidden objects therefore sees the place where they were
    // last visible.
    mo->SetVisible(0);
    mo->POS = D3DXVECTOR3(3, 0, 0);
    world.Update();
    ExpectNear(o->m_vWorldPos, 3, 0, 0);
    ExpectNear(o->GetTag(0)->position, 1, 0, 0);
    EXPECT_FLOAT_EQ(o->m_mWorld._41, 1);
}

TEST_F(ObjectTest, ListKeepsOrderAndFindsByNameAndId)
{
    M3DObject* a = list.Add("to_a", "Billboard", ORIGIN, nullptr);
    M3DObject* b = list.Add("to_b", "Billboard", ORIGIN, nullptr);
    b->ID = 4;
    EXPECT_EQ(list.FindByName("to_b"), b);
    // Unlike the sorting of tags, the search by name respects case.
    EXPECT_EQ(list.FindByName("to_B"), nullptr);
    EXPECT_EQ(list.FindById(4), b);
    list.MoveToFront(b);
    EXPECT_EQ(list.GetAt(0), b);
    EXPECT_EQ(list.GetAt(1), a);
    list.ClearIds();
    EXPECT_EQ(list.FindById(4), nullptr);
    // The list writes the m_bMoved flag of its objects, the same one UpdateWorldMatrix raises for
    // dynamic shadows.
    list.SetShadowDirty(0);
    EXPECT_EQ(a->m_bMoved, 0);
    list.Remove(a);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(StrEqual, ComparesWholeTextsCaseSensitively)
{
    // Two separate buffers, so comparing addresses would fail, and 300 characters, more than a
    // length held in one byte could count.
    std::string longText(300, 'q');
    std::string sameLong(300, 'q');
    EXPECT_EQ(StrEqual(longText.c_str(), sameLong.c_str()), 1);
    EXPECT_EQ(StrEqual("ab", "abc"), 0);
    EXPECT_EQ(StrEqual("", ""), 1);
    EXPECT_EQ(StrEqual("Ab", "ab"), 0);
}

}  // namespace
