// The mouse in the level plane: the cursor from a pick ray, the screen regions at their limits, bar
// entries shown and hidden on arrival, snapping, the release cases and the overlap checks of a drop.
#include "game/GameBoard.h"

#include "app/QORApp.h"
#include "engine/gui/NoltWnd.h"

#include <cmath>
#include <memory>
#include <string>

#include "engine/render/GfxResource.h"
#include "engine/render/ParticleEmitter.h"
#include "game/ModelDevice.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/physics/Cloth.h"
#include "scene/physics/ClothList.h"

namespace {

using game_board::GameBoardTest;

// Plays presses, drags and releases against the level by setting the cursor and hovered element by
// hand and calling the game's mouse handlers in the order a real click would. An element moves
// from the level's root into the selection on a press, follows the cursor during a drag, and is
// dropped, returned to the bar or deleted on release, depending on the region the cursor is in.
// GameDropTest adds collision shapes, so that a release can also be refused. The latched button
// state is shared between the steps and has to be kept up by the tests.
class GamePickingTest : public GameBoardTest {
protected:
    void SetUp() override
    {
        GameBoardTest::SetUp();
        game->m_bStartScreen = 0;
        // Focus is static and not part of the game object, which is why the tear-down sets it back
        // to null before the next test.
        CNoltWnd::SetFocus(App().GetDesktop());
        CursorAt(0, 0);
    }
    void TearDown() override
    {
        CNoltWnd::SetFocus(nullptr);
        GameBoardTest::TearDown();
    }
    // A press that takes the element up, as the per-frame update hands it on, with the button latched.
    void PressOn(MO* element)
    {
        game->m_pHoveredElement = element;
        game->m_pHoveredMO = element;
        // The handler runs before the latch is set, so it sees a fresh press and not a button held
        // from an earlier frame.
        game->OnMouseInLevel(0);
        game->m_abButtonDown[0] = 1;
    }
    void Release()
    {
        // The reverse order of a press: the handler still finds the button latched, and only then
        // is it let go.
        game->OnMouseUp(0);
        game->m_abButtonDown[0] = 0;
    }
};

TEST_F(GamePickingTest, TheCursorFollowsThePickRayAndTheRegionsExcludeTheirLimits)
{
    // The ray meets the plane z = 0 at 12.8 / 6.4 = 2 times its direction, which gives x 0.25 * 2
    // = 0.5 and y -0.5 * 2 = -1. The direction does not need unit length.
    game->PlaceCursor(D3DXVECTOR3(0, 0, -12.8f), D3DXVECTOR3(0.25f, -0.5f, 6.4f));
    EXPECT_EQ(game->m_pCursor->POS, D3DXVECTOR3(0.5f, -1.0f, 0));
    // The target moves along with the position, so the cursor jumps to the spot instead of gliding
    // there.
    EXPECT_EQ(game->m_pCursor->m_vPosTarget, game->m_pCursor->POS);
    game->PlaceCursor(D3DXVECTOR3(0, 0, -12.8f), D3DXVECTOR3(1, 0, 0));  // parallel: the cursor stays
    EXPECT_EQ(game->m_pCursor->POS, D3DXVECTOR3(0.5f, -1.0f, 0));

    // A cursor exactly on a limit belongs to none of the three regions; one float step to either
    // side decides it. At (4, -3) it is both over the bars and below the level, and (-4.5, 3.3)
    // still counts as inside.
    const float right = 3.15f, bottom = -2.2f;
    const struct {
        float x, y;
        BYTE bars, below, inside;
    } cases[] = {{right, 0, 0, 0, 0},
                 {std::nextafter(right, 4.0f), 0, 1, 0, 0},
                 {std::nextafter(right, 0.0f), 0, 0, 0, 1},
                 {0, bottom, 0, 0, 0},
                 {0, std::nextafter(bottom, -3.0f), 0, 1, 0},
                 {0, std::nextafter(bottom, 0.0f), 0, 0, 1},
                 {4, -3, 1, 1, 0},
                 {-4.5f, 3.3f, 0, 0, 1}};
    for (const auto& c : cases) {
        CursorAt(c.x, c.y);
        EXPECT_EQ(game->IsCursorOverBars(), c.bars) << c.x << " " << c.y;
        EXPECT_EQ(game->IsCursorBelowLevel(), c.below) << c.x << " " << c.y;
        EXPECT_EQ(game->IsCursorInLevel(), c.inside) << c.x << " " << c.y;
    }
}

TEST_F(GamePickingTest, BarEntriesAreShownAndHiddenOnArrivalAtExactlyTheirEnds)
{
    // An arrived bar is hidden at y -2 and shown at y 0. One that has not arrived keeps its state,
    // and so does one just above either end: -1.9999999 stays visible and 0.0000001 stays hidden.
    const struct {
        float y;
        int arrived, visibleBefore, visibleAfter;
    } cases[] = {{-2.0f, 1, 1, 0}, {-2.0f, 0, 1, 1},      {-1.9999999f, 1, 1, 1},
                 {0.0f, 1, 0, 1},  {0.0000001f, 1, 0, 0}, {0.0f, 1, 1, 1}};
    std::vector<MO*> bars;
    for (const auto& c : cases) {
        MO* bar = Part(game->m_pElementBars, "bar");
        bar->POSREL.y = c.y;
        bar->m_bArrived = c.arrived;
        bar->SetVisible(static_cast<BYTE>(c.visibleBefore));
        bars.push_back(bar);
    }
    // One call handles all six bars, since they were added as children of the same parent; each
    // must be judged by its own position.
    game->UpdateBarVisibility();
    for (size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ(bars[i]->m_bVisible, cases[i].visibleAfter) << i;
}

// The selection holds two snapping elements; each has a pipe point facing a partner in the level.
TEST_F(GamePickingTest, SnapTakesTheFirstOfEqualCandidatesStrictlyWithinReach)
{
    // Reach is 0.2 and excludes the limit: 0.19 snaps with a shift of 0.186, 0.2 does not. With
    // 0.15 and 0.1 the nearer second pair wins, giving 0.1 - 0.004 = 0.096.
    const struct {
        float first, second;  // partner distances of the two selected elements' points
        int snapped;
        float shift;  // x shift of the selection: the distance less the 0.004 gap
    } cases[] = {{0.15f, 0.15f, 1, 0.146f}, {0.15f, 0.1f, 1, 0.096f}, {0.2f, 0.2f, 0, 0}, {0.19f, 0.2f, 1, 0.186f}};
    for (const auto& c : cases) {
        level->m_pElementsRoot->DeleteChildren();
        game->m_pSelection->DeleteChildren();
        const float rows[2] = {0, 1};
        const float gaps[2] = {c.first, c.second};
        for (int i = 0; i < 2; ++i) {
            // Each pair has its own row, one unit apart, which is far beyond reach, so a point can
            // only snap to the partner in its row. The two directions point at each other.
            MO* own = Element("tmo_pipe", 20, 0, 0, rows[i]);
            own->TAGSNAP = 1;
            Tags(own, {{"Pipe01", D3DXVECTOR3(0, rows[i], 0), D3DXVECTOR3(1, 0, 0)}});
            Select(own);
            MO* other = Element("tmo_pipe", 20, 0, gaps[i], rows[i]);
            other->TAGSNAP = 1;
            Tags(other, {{"Pipe01", D3DXVECTOR3(gaps[i], rows[i], 0), D3DXVECTOR3(-1, 0, 0)}});
        }
        MO* sel = game->m_pSelection;
        sel->m_bRelativePosition = 1;
        // This starting offset must not enter the result: a distance of 0.15 gives 0.146 and not
        // 0.646.
        sel->POSREL = D3DXVECTOR3(0.5f, 0, 0);  // where an earlier snap left it
        sel->m_vGameA = D3DXVECTOR3(0, 0, 0);
        sel->VELOCITY = 0;
        EXPECT_EQ(game->SnapSelection(), c.snapped) << c.first << " " << c.second;
        if (c.snapped) {
            EXPECT_NEAR(sel->POSREL.x, c.shift, 1e-6f);
            EXPECT_EQ(sel->POSREL.y, 0.0f);
            // Equal target and position mean that the snapped selection stays put and does not
            // glide on.
            EXPECT_EQ(sel->m_vPosRelTarget, sel->POSREL);
        } else {
            // Out of reach: it glides back from where it was to its offset at 10 per second.
            EXPECT_EQ(sel->POSREL, D3DXVECTOR3(0.5f, 0, 0));
            EXPECT_EQ(sel->m_vPosRelTarget, D3DXVECTOR3(0, 0, 0));
            EXPECT_EQ(sel->VELOCITY, 10.0f);
        }
    }
}

TEST_F(GamePickingTest, ReleasedBelowTheLevelDeletesAndOverTheBarReturnsEveryPartButTheZones)
{
    game->m_bGameMode = 1;
    MO* crate = Element("tmo_crate", 1, 0, 1, 1);
    MO* zone = Element("tmo_zone", 8, 0, -1, 1);
    MO* zone2 = Element("tmo_zone", 8, 0, -2, 1);
    CursorAt(1, 1);
    PressOn(crate);
    for (MO* z : {zone, zone2}) {
        // The 0 has to leave the zone alive, because it is added to the selection right after.
        // This bypasses the press, which takes up the crate alone.
        z->GetParent()->RemoveChild(z, 0);
        game->m_pSelection->AddChild(z);
    }
    // x 4 lies beyond the bar limit of 3.15.
    CursorAt(4, 1);
    Release();
    // The zones end up neither in the bar nor back in the level: of three parts only the crate is
    // left, as the single child of the bar root.
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 0);
    ASSERT_EQ(level->m_pBarRoot->GetChildCount(), 1);
    EXPECT_EQ(level->m_pBarRoot->FindByName("tmo_crate", 0), level->m_pBarRoot->GetChild(0));
    EXPECT_EQ(level->m_pElementsRoot->GetChildCount(), 0);

    // In the editor the bar is no place to drop; below the level the selection is deleted.
    game->m_bGameMode = 0;
    MO* block = Element("tmo_block", 1, 0, 1, 1);
    CursorAt(1, 1);
    PressOn(block);
    // y -2.5 is under the lower limit of -2.2, while x 1 is clear of the bars, so only the rule
    // for below the level applies.
    CursorAt(1, -2.5f);
    Release();
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 0);
    EXPECT_EQ(level->m_pElementsRoot->GetChildCount(), 0);
}

TEST_F(GamePickingTest, APressOnNothingDrawsARectangleThatOnlyAReleaseEnds)
{
    App().m_nCursorX = 100;
    App().m_nCursorY = 50;
    // This release at (100, 50) comes before the press, so there is a known release position to
    // compare with during the drag.
    game->OnMouseUp(0);
    game->m_pHoveredElement = nullptr;
    game->OnMouseInLevel(0);
    App().m_nCursorX = 140;
    App().m_nCursorY = 90;
    CursorAt(1, -1);
    // The rectangle begins where the first drag finds the cursor, at 140, and not at the 100 of
    // the press. The stored release position stays at 100 until the button goes up.
    game->OnMouseDrag(0);
    EXPECT_EQ(game->m_bRectSelect, 1);
    EXPECT_EQ(game->m_nRectStartX, 140);
    EXPECT_EQ(game->m_nReleaseX, 100);
    EXPECT_EQ(game->m_vRectStart, D3DXVECTOR3(1, -1, 0));
    // Ends the rectangle and takes over the new release position; the start corner keeps its
    // value.
    game->OnMouseUp(0);
    EXPECT_EQ(game->m_bRectSelect, 0);
    EXPECT_EQ(game->m_nReleaseX, 140);
    EXPECT_EQ(game->m_nRectStartY, 90);
}

TEST_F(GamePickingTest, FlamesAndTheBeltFlagFollowTheirElementsUnlessPaused)
{
    MO* candle = Element("tmo_candle", 50, 0);
    CTag* heat = Tag(candle, "Heat01", 1, 2);
    ASSERT_NE(game->CreateCandleFlame(heat, 1), nullptr);
    // What the slot holds depends on the tag: a particle entry here, a cloth record for the flag
    // below. The cast has to match the kind of tag.
    auto* entry = static_cast<M3DOMParticleEntry*>(heat->firstSlot);
    // An entry has its emitter in either box or cone, so the one that is set is used.
    CParticleSystem* flame = entry->box ? static_cast<CParticleSystem*>(entry->box) : entry->cone;
    ASSERT_NE(flame, nullptr);
    heat->position = D3DXVECTOR3(1.5f, 2, 0);
    game->AnimateElementEffects(level->m_pElementsRoot);
    // The flame takes the tag's x and y but sits 0.05 lower in z than the tag.
    EXPECT_EQ(flame->GetPosition(), D3DXVECTOR3(1.5f, 2, -0.05f));
    App().m_bPaused = 1;
    heat->position = D3DXVECTOR3(3, 3, 0);
    game->AnimateElementEffects(level->m_pElementsRoot);
    EXPECT_EQ(flame->GetPosition(), D3DXVECTOR3(1.5f, 2, -0.05f));
    // Has to be undone before the flag part, since a paused game does not update effects.
    App().m_bPaused = 0;

    // The element bar's belt flag gets its cloth and a new wind every frame.
    MO* belt = game->m_pBeltFlag;
    belt->ID = 60;
    CTag* flag = Tag(belt, "Flag", 0.5f, 0.5f);
    game->AnimateElementEffects(game->m_pElementBars);
    auto* cloth = static_cast<CClothRecord*>(flag->firstSlot);
    ASSERT_NE(cloth, nullptr);
    ASSERT_NE(cloth->pCloth, nullptr);
    EXPECT_GE(cloth->pCloth->GetWind().x, 5000.0f);
    EXPECT_LT(cloth->pCloth->GetWind().x, 7500.0f);
    EXPECT_EQ(cloth->pCloth->GetWind().z, 1.0f);
    level->RemoveElement(level->m_pElementsRoot, candle);
}

// Drops checked against real collision shapes: circles of radius 0.25.
class GameDropTest : public GamePickingTest {
protected:
    void SetUp() override
    {
        GamePickingTest::SetUp();
        ASSERT_TRUE(device.Ready());
        // Two such circles touch when their centres are less than 0.5 apart, which is why the
        // tests use 0.4 for a hit and 0.6 for a miss.
        model = device.Sphere("m_round", 0.2f, 0.25f);
        ASSERT_NE(model, nullptr);
    }
    void TearDown() override
    {
        // All shaped objects share one model that came from the device, so they let go of it
        // before the base tear-down runs. The list may hold only objects that still exist.
        for (M3DObject* o : shaped)
            o->m_pModel = nullptr;
        GamePickingTest::TearDown();
    }
    M3DObject* Round(MO* mo, float value)
    {
        M3DObject* o = Object(mo, "round");
        o->m_pModel = model;
        o->VALUE = value;
        shaped.push_back(o);
        return o;
    }
    game_models::ModelDevice device;
    CGfxResource* model = nullptr;
    std::vector<M3DObject*> shaped;
};

TEST_F(GameDropTest, ADropTouchingAnythingButValueThreeGoesBackWhereItWasTakenUp)
{
    // Which values are let through depends on what is touched: an element with 3 or 4 does not
    // block, but one with 5 does, while the desk and the borders let 5 through and the desk blocks
    // with 3.
    const struct {
        const char* what;
        float x;  // where the other object stands; the dragged one is let go at the origin
        float value;
        bool refused;
    } cases[] = {{"element", 0.4f, 0.0f, true},  {"element", 0.6f, 0.0f, false}, {"element", 0.4f, 3.0f, false},
                 {"element", 0.4f, 4.0f, false}, {"element", 0.4f, 5.0f, true},  {"desk", 0.4f, 0.0f, true},
                 {"desk", 0.4f, 5.0f, false},    {"desk", 0.4f, 3.0f, true},     {"border", 0.4f, 0.0f, true},
                 {"border", 0.4f, 5.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.x) + " " + std::to_string(c.value));
        level->m_pElementsRoot->DeleteChildren();
        game->m_pSelection->DeleteChildren();
        game->m_pBarsPult->RemoveAllOs();
        game->m_pDummyBorders->DeleteChildren();
        // The objects of the last case have just been removed, and the tear-down must not write
        // through their old pointers.
        shaped.clear();
        MO* dragged = Element("tmo_crate", 1, 0, -2, 2);
        Round(dragged, 0.0f);
        const std::string what = c.what;
        if (what == "element")
            Round(Element("tmo_post", 1, 0, c.x, 0), c.value);
        else if (what == "desk")
            Round(game->m_pBarsPult, c.value);
        else
            Round(Part(game->m_pDummyBorders, "border"), c.value);
        // The desk exists in every case, so it is moved out of reach to x 9 unless it is the one
        // being tested.
        game->m_pBarsPult->POS = D3DXVECTOR3(what == "desk" ? c.x : 9, 0, 0);
        if (what == "border")
            game->m_pDummyBorders->GetChild(0)->POS = D3DXVECTOR3(c.x, 0, 0);
        world->Refresh(nullptr);
        CursorAt(-2, 2);
        PressOn(dragged);
        CursorAt(0, 0);
        game->OnMouseDrag(0);
        world->Refresh(nullptr);
        // Holds for refused cases too: a drag moves the element freely, and the overlap is judged
        // only on release.
        EXPECT_EQ(dragged->POS, D3DXVECTOR3(0, 0, 0));
        Release();
        world->Refresh(nullptr);
        EXPECT_EQ(dragged->GetParent(), game->m_pSelection);
        EXPECT_EQ(dragged->POS, c.refused ? D3DXVECTOR3(-2, 2, 0) : D3DXVECTOR3(0, 0, 0));
        // The element stays selected after either outcome, so it is put back into the level before
        // the next case starts.
        game->ReleaseSelection();
        level->AddSelectionToLevel();
    }
}

// A refused drop puts a stretched wall back to the segments it had when the stretch began, whether the
// stretch grew or shrank it.
TEST_F(GameDropTest, ARefusedStretchRestoresTheWall)
{
    for (const float to : {-0.45f, 0.5f}) {
        level->m_pElementsRoot->DeleteChildren();
        game->m_pSelection->DeleteChildren();
        shaped.clear();
        MO* wall = Element("tmo_wall", 5, 0);
        for (int i = 0; i < 5; ++i) {
            MO* s = Part(wall, "segment");
            s->m_bRelativePosition = 1;
            s->POSREL.x = 0.2f * static_cast<float>(i);
            s->SyncTarget();
        }
        // Only the first segment has a shape. It is 0.3 from the post, under the 0.5 at which they
        // touch, and stays there while the far end moves, so the drop is refused in both
        // directions.
        Round(wall->GetChild(0), 0.0f);
        Round(Element("tmo_post", 1, 0, 0, 0.3f), 0.0f);
        world->Refresh(nullptr);
        CursorAt(0.8f, 0);
        // PressOn does not fit here, as it sets the element and the hit part to the same object.
        // Taking the wall by its last segment is what starts a stretch instead of a move.
        game->m_pHoveredElement = wall;
        game->m_pHoveredMO = wall->GetChild(4);
        game->OnMouseInLevel(0);
        game->m_abButtonDown[0] = 1;
        world->Refresh(nullptr);
        CursorAt(0.8f + to, 0);
        game->OnMouseDrag(0);
        // Segments are 0.2 apart and only whole steps count: -0.45 removes two of the five and 0.5
        // adds two.
        EXPECT_EQ(wall->GetChildCount(), to < 0 ? 3 : 7) << to;
        Release();
        // Must stop the test on a wrong count, since the loop below reads five segments by index.
        ASSERT_EQ(wall->GetChildCount(), 5) << to;
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(wall->GetChild(i)->POSREL.x, 0.2f * static_cast<float>(i), 1e-5f) << to << " " << i;
        game->ReleaseSelection();
        level->AddSelectionToLevel();
    }
}

}  // namespace
