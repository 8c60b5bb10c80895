// Reshaping instead of moving: the handle bands of a goal zone, the wall's end segments, zone resizing
// with its smallest size, and walls grown and shrunk within 3 to 10 segments.
#include "game/GameBoard.h"

#include "app/QORApp.h"
#include "engine/gui/NoltWnd.h"

namespace {

using game_board::GameBoardTest;

class GameReshapeTest : public GameBoardTest {
protected:
    void SetUp() override
    {
        GameBoardTest::SetUp();
        game->m_bStartScreen = 0;
        CNoltWnd::SetFocus(App().GetDesktop());
    }
    void TearDown() override
    {
        CNoltWnd::SetFocus(nullptr);
        GameBoardTest::TearDown();
    }
    // A zone of kind 8 centred at the origin, its unit square scaled to the size.
    MO* Zone(float width, float height)
    {
        MO* zone = Element("tmo_zone", 8, 0);
        Object(zone, "square")->SCAL = D3DXVECTOR3(width, height, 1);
        world->Refresh(nullptr);
        return zone;
    }
    // A wall of 0.2 segments from the origin along x (vertical: along y).
    MO* Wall(int segments, int vertical = 0)
    {
        MO* wall = Element("tmo_wall", 5, 0);
        wall->VALN = vertical;
        for (int i = 0; i < segments; ++i) {
            MO* s = Part(wall, "segment");
            s->m_bRelativePosition = 1;
            (vertical ? s->POSREL.y : s->POSREL.x) = 0.2f * static_cast<float>(i);
            s->SyncTarget();
        }
        world->Refresh(nullptr);
        return wall;
    }
    // A press on the MO of the element at (x, y), then a hold with the cursor moved to (tx, ty).
    void Drag(MO* element, MO* hit, float x, float y, float tx, float ty)
    {
        CursorAt(x, y);
        game->m_pHoveredElement = element;
        game->m_pHoveredMO = hit;
        game->OnMouseInLevel(0);
        world->Refresh(nullptr);
        CursorAt(tx, ty);
        game->OnMouseDrag(0);
        world->Refresh(nullptr);
    }
    float Axis(MO* mo, int vertical) { return vertical ? mo->POSREL.y : mo->POSREL.x; }
};

TEST_F(GameReshapeTest, HandleBandsAndWallEnds)
{
    MO* zone = Zone(2.0f, 1.0f);
    const struct {
        float x, y;
        int32_t handle;
    } cases[] = {{-0.95f, 0.45f, 1}, {0, 0.45f, 2},       {0.95f, 0.45f, 3}, {0.95f, 0, 4}, {0.95f, -0.45f, 5},
                 {0, -0.45f, 6},     {-0.95f, -0.45f, 7}, {-0.95f, 0, 8},    {0, 0, 0},     {1.0f, 0, 0},
                 {0.9f, 0.4f, 3},    {-1.0f, -0.5f, 7},   {-0.9f, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(game->HitZoneHandle(zone, c.x, c.y, 5.0f), c.handle) << c.x << " " << c.y;
    // Narrower than the bands: the right band wins over the left, the top over the bottom.
    MO* narrow = Zone(0.15f, 0.15f);
    EXPECT_EQ(game->HitZoneHandle(narrow, 0, 0, 0), 3);

    MO* wall = Wall(4);
    EXPECT_EQ(CQORGame::HitWallEnd(wall, wall->GetChild(0)), 8);
    EXPECT_EQ(CQORGame::HitWallEnd(wall, wall->GetChild(3)), 4);
    EXPECT_EQ(CQORGame::HitWallEnd(wall, wall->GetChild(1)), 0);
    EXPECT_EQ(CQORGame::HitWallEnd(wall, wall), 0);
    EXPECT_EQ(CQORGame::HitWallEnd(Wall(0), nullptr), 0);
}

TEST_F(GameReshapeTest, ZonesKeepTheOppositeEdgeAndAtLeastHalfAUnit)
{
    const struct {
        float x, y, tx, ty;
        float width, height, centreX, centreY;
    } cases[] = {
        {0.95f, 0, -2.05f, 0.7f, 0.5f, 1.0f, -0.75f, 0},         // right edge far left: the left edge stays at -1
        {0.95f, 0.45f, 1.45f, 0.95f, 2.5f, 1.5f, 0.25f, 0.25f},  // top-right corner: both sizes
        {0, 0.45f, 3.0f, 0.95f, 2.0f, 1.5f, 0, 0.25f},           // top edge: no horizontal change
        {-0.95f, -0.45f, -1.45f, -0.95f, 2.5f, 1.5f, -0.25f, -0.25f},
    };
    for (const auto& c : cases) {
        level->m_pElementsRoot->DeleteChildren();
        game->m_pSelection->DeleteChildren();
        MO* zone = Zone(2.0f, 1.0f);
        Drag(zone, zone, c.x, c.y, c.tx, c.ty);
        ASSERT_EQ(zone->GetParent(), game->m_pSelection);
        M3DObject* square = zone->GetO(0);
        EXPECT_NEAR(square->SCAL.x, c.width, 1e-5f) << c.x << " " << c.y;
        EXPECT_NEAR(square->SCAL.y, c.height, 1e-5f) << c.x << " " << c.y;
        EXPECT_NEAR(zone->POS.x, c.centreX, 1e-5f) << c.x << " " << c.y;
        EXPECT_NEAR(zone->POS.y, c.centreY, 1e-5f) << c.x << " " << c.y;
        // A reshape is no move: the zone is neither returned nor deleted by its release.
        EXPECT_NE(game->m_nZoneHandle, 0);
    }
    // Outside its bands a zone is dragged as a whole.
    level->m_pElementsRoot->DeleteChildren();
    game->m_pSelection->DeleteChildren();
    MO* zone = Zone(2.0f, 1.0f);
    Drag(zone, zone, 0, 0, 1, 1);
    EXPECT_EQ(game->m_nZoneHandle, 0);
    EXPECT_EQ(zone->GetO(0)->SCAL.x, 2.0f);
    EXPECT_EQ(zone->POS, D3DXVECTOR3(1, 1, 0));
}

TEST_F(GameReshapeTest, WallsGrowAndShrinkAtTheirEndsWithinThreeToTen)
{
    const struct {
        int segments, vertical, end;  // end 0 the first segment, 1 the last
        float to;                     // the cursor's move along the wall's axis from the end segment
        int expected;
    } cases[] = {
        {9, 0, 1, 1.0f, 10}, {4, 0, 0, 1.0f, 3},   {5, 0, 0, -0.5f, 7},   {5, 0, 1, 0.15f, 5}, {5, 1, 0, -0.65f, 8},
        {5, 1, 1, 0.45f, 7}, {12, 0, 1, 1.0f, 12}, {12, 0, 0, -1.0f, 12}, {5, 0, 1, -3.0f, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.segments) + " " + std::to_string(c.vertical) + " " + std::to_string(c.end) + " " +
                     std::to_string(c.to));
        level->m_pElementsRoot->DeleteChildren();
        game->m_pSelection->DeleteChildren();
        MO* wall = Wall(c.segments, c.vertical);
        MO* end = c.end ? wall->GetChild(c.segments - 1) : wall->GetChild(0);
        const float along = Axis(end, c.vertical);
        const float x = c.vertical ? 0 : along, y = c.vertical ? along : 0;
        Drag(wall, end, x, y, c.vertical ? 0 : along + c.to, c.vertical ? along + c.to : 0);
        ASSERT_EQ(wall->GetChildCount(), c.expected);
        EXPECT_EQ(game->m_pWallBeingStretched, wall);
        for (int i = 1; i < wall->GetChildCount(); ++i)
            EXPECT_NEAR(Axis(wall->GetChild(i), c.vertical) - Axis(wall->GetChild(i - 1), c.vertical), 0.2f, 1e-5f);
    }
    // An inner segment is a plain drag.
    level->m_pElementsRoot->DeleteChildren();
    game->m_pSelection->DeleteChildren();
    MO* wall = Wall(5);
    Drag(wall, wall->GetChild(2), 0.4f, 0, 2.4f, 0);
    EXPECT_EQ(game->m_nWallEnd, 0);
    EXPECT_EQ(wall->GetChildCount(), 5);
    EXPECT_EQ(wall->POS, D3DXVECTOR3(2, 0, 0));
}

}  // namespace
