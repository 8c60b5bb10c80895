// Presses in the level while carrying from a bar: the placement limits, the use of level-bar units, fuze
// laying point by point with its length cap, the dummy offsets, ending the carrying, and Ctrl-adding to a
// selection through the input layer.
#include "game/GameBoard.h"

#include "app/QORApp.h"
#include "engine/gui/NoltWnd.h"

#include <string>

#include "TestSwitches.h"
#include "TestWindow.h"
#include "app/QORApp.h"
#include "engine/render/SplinePath.h"
#include "game/MessageList.h"
#include "scene/physics/FuzeCurve.h"

namespace {

using game_board::GameBoardTest;

const char* const kTooMany = "Genug ist genug! Keine Teile mehr!";
// The 3 in this text is the COUNT that SetUp gives the crate entry of the element bar, so changing
// that offer changes the expected message too.
const char* const kTooManyCrates = "Mehr als 3 von denen bekommst du nicht!";

// Fixture for carrying from a bar: it hides the start screen, gives the desktop the focus and
// stocks the element bar. The tests then pick a copy up with Carry and call OnMouseInLevel again
// for the press that places it.
class GamePlacementTest : public GameBoardTest {
protected:
    void SetUp() override
    {
        GameBoardTest::SetUp();
        bars = game->m_pElementBars;
        game->m_bStartScreen = 0;
        CNoltWnd::SetFocus(App().GetDesktop());
        bars->BKS = 6;
        level->m_pBarRoot->BKS = 6;
        for (const char* name : {"tmo_crate", "tmo_fuze_dummy"})
            Offer(bars, name, 3);
        // An offer of 30 stays above the 19 and 20 arrows and zones of the limit rows, so a
        // refusal at 20 cannot come from the entry's own count.
        Offer(bars, "tmo_arrow", 30);
        Offer(bars, "tmo_zone", 30);
        CursorAt(0, 0);
    }
    void TearDown() override
    {
        // The focus is static state of CNoltWnd. It is cleared before the base fixture goes, so it
        // does not stay on this test's desktop.
        CNoltWnd::SetFocus(nullptr);
        GameBoardTest::TearDown();
    }
    // On the element bar the count acts as the limit for that kind; on the level bar it is the
    // number of units left, which placing uses up.
    MO* Offer(MO* bar, const char* name, int count)
    {
        MO* entry = Part(bar, name);
        entry->BKS = 1;
        entry->COUNT = count;
        // SetUp leaves the cursor at the origin, so this position is also the offset from the
        // cursor at which a picked-up copy is expected to ride.
        entry->POS = D3DXVECTOR3(4, 1, 0);
        return entry;
    }
    // Elements of the board counted as one MO with a COUNT.
    void Fill(const char* name, int count)
    {
        // With a count of 0 no MO is made. Placed takes a COUNT of 1 as a sign of a placed copy,
        // so a Fill of 1 would be mistaken for one; the counts used here are 0 or at least 2.
        if (count > 0)
            Element(name, 1, 0)->COUNT = count;
    }
    // Picks a copy up by pressing on the hovered entry. The hover is cleared afterwards, so the
    // next press in a test acts with nothing under the cursor. A failed ASSERT here leaves just
    // this helper, and the calling test runs on.
    void Carry(MO* entry, MO* bar)
    {
        game->m_pHoveredElement = entry;
        game->m_pHoveredMO = entry;
        game->OnMouseInLevel(0);
        game->m_pHoveredElement = nullptr;
        game->m_pHoveredMO = nullptr;
        ASSERT_EQ(game->m_pDragOrigin, bar);
        ASSERT_EQ(game->m_pSelection->GetChildCount(), 1);
    }
    int Placed(const char* name)
    {
        int n = 0;
        for (MO* e : level->m_pElementsRoot->GetChildren())
            n += std::strcmp(e->NAME, name) == 0 && e->COUNT == 1;
        return n;
    }
    std::string Newest()
    {
        CMessageList* list = game->GetMessageList();
        // A missing or empty list gives an empty string, which differs from the "-" marker that
        // the limit test adds before its press.
        return list && list->GetCount() > 0 ? list->GetAt(list->GetCount() - 1)->pText : "";
    }
    MO* bars = nullptr;
};

TEST_F(GamePlacementTest, PlacementLimits)
{
    // The tag stands between other letters, so the name has to be recognised by containing it. The
    // string must outlive the table, which keeps its c_str() pointer.
    const std::string privileged = std::string("x") + CQORGame::PrivilegeTag() + "y";
    // The four numbers are what already lies on the board, with others meaning tmo_block. An empty
    // message means that nothing new is reported: the 21st arrow is refused silently, even for the
    // privileged user, who otherwise passes both the 50 and the crate count. Both zone rows add up
    // to 50 with the blocks, yet just the one with 20 zones is refused, so zones have a cap of
    // their own.
    const struct {
        const char* carried;
        int arrows, zones, others, crates;
        const char* user;
        bool placed;
        const char* message;
    } cases[] = {
        {"tmo_arrow", 19, 0, 0, 0, "Tester", true, ""},
        {"tmo_arrow", 20, 0, 0, 0, "Tester", false, ""},
        {"tmo_arrow", 20, 0, 0, 0, privileged.c_str(), false, ""},
        {"tmo_crate", 0, 0, 49, 0, "Tester", true, ""},
        {"tmo_crate", 0, 0, 50, 0, "Tester", false, kTooMany},
        {"tmo_crate", 30, 0, 49, 0, "Tester", true, ""},  // arrows are not among the 50
        {"tmo_zone", 0, 19, 31, 0, "Tester", true, ""},
        {"tmo_zone", 0, 20, 30, 0, "Tester", false, kTooMany},
        {"tmo_crate", 0, 0, 0, 2, "Tester", true, ""},
        {"tmo_crate", 0, 0, 0, 3, "Tester", false, kTooManyCrates},
        {"tmo_crate", 0, 0, 50, 3, privileged.c_str(), true, ""},
        // A kind the element bar does not offer has no count of its own.
        {"tmo_other", 0, 0, 10, 0, "Tester", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.carried) + " " + std::to_string(c.others) + " " + c.user);
        // The cases share one game, so elements and selection of the previous row must go before
        // the new counts are filled in.
        level->m_pElementsRoot->DeleteChildren();
        game->m_pSelection->DeleteChildren();
        game->SetUserName(c.user);
        Fill("tmo_arrow", c.arrows);
        Fill("tmo_zone", c.zones);
        Fill("tmo_block", c.others);
        Fill("tmo_crate", c.crates);
        MO* entry = bars->FindByName(c.carried, 0);
        // SetUp offers the other three kinds, so only tmo_other needs an entry made here for the
        // pick-up.
        Carry(entry ? entry : Offer(bars, c.carried, 1), bars);
        // Renaming the entry after the pick-up leaves the bar without a tmo_other while its copy
        // is still carried, which is the situation of the last row.
        if (!entry)
            game->m_pDragBarEntry->SetName("tmo_offered_elsewhere");
        // The marker becomes the newest message, so a press that reports nothing can be told from
        // one that repeats the text of an earlier row.
        game->GetMessageList()->Add("-", 0);
        game->OnMouseInLevel(0);
        EXPECT_EQ(Placed(c.carried), c.placed ? 1 : 0);
        EXPECT_EQ(Newest(), *c.message ? c.message : "-");
        // A copy from the element bar stays on the cursor either way.
        EXPECT_EQ(game->m_pDragOrigin, bars);
        // The copy is still on the cursor here and would otherwise be carried into the next row.
        game->CancelCarry();
    }
}

TEST_F(GamePlacementTest, LevelBarCopiesUseUpUnitsBeyondTheLimits)
{
    // Both limits are reached before the pick-up: 50 blocks, and the 3 crates that the element bar
    // allows. The limit table shows either one refusing a copy from the element bar.
    Fill("tmo_block", 50);
    Fill("tmo_crate", 3);
    MO* entry = Offer(level->m_pBarRoot, "tmo_crate", 2);
    game->m_bGameMode = 1;
    Carry(entry, level->m_pBarRoot);
    // The copy rides at its offset from the cursor and is placed where it is shown.
    EXPECT_EQ(game->m_pSelection->GetChild(0)->POSREL, D3DXVECTOR3(4, 1, 0));
    // Cursor (-1, 0.5) plus the offset (4, 1) gives the (3, 1.5) expected below. The refresh comes
    // before the press so that the copy has followed the cursor.
    CursorAt(-1, 0.5f);
    world->Refresh(nullptr);
    game->OnMouseInLevel(0);
    ASSERT_EQ(Placed("tmo_crate"), 1);
    // The new element is taken to be the last child, behind the two MOs made by Fill.
    MO* placed = level->m_pElementsRoot->GetChild(level->m_pElementsRoot->GetChildCount() - 1);
    EXPECT_EQ(placed->POS, D3DXVECTOR3(3, 1.5f, 0));
    EXPECT_EQ(placed->UNLOCKED, 1);
    // One of two units is used, and a fresh copy is already on the cursor for the other.
    EXPECT_EQ(entry->COUNT, 1);
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 1);
    game->OnMouseInLevel(0);
    EXPECT_EQ(Placed("tmo_crate"), 2);
    // The second press used the last unit, so the entry leaves the bar and the carrying ends by
    // itself. The entry is looked up by name because the old pointer must not be relied on any
    // more.
    EXPECT_EQ(level->m_pBarRoot->FindByName("tmo_crate", 0), nullptr);
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 0);
    EXPECT_EQ(game->m_pDragOrigin, nullptr);
}

TEST_F(GamePlacementTest, PressesOutsideTheLevelAndRightPressesPlaceNothing)
{
    Carry(bars->FindByName("tmo_crate", 0), bars);
    // A press beyond the level's edge is ignored: nothing is placed and the copy stays on the
    // cursor. The right press further down ends the carrying instead.
    CursorAt(3.15f, 0);
    game->OnMouseInLevel(0);
    EXPECT_EQ(Placed("tmo_crate"), 0);
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 1);
    CursorAt(0, 0);
    game->OnMouseInLevel(1);
    EXPECT_EQ(Placed("tmo_crate"), 0);
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 0);
    EXPECT_EQ(game->m_pDragOrigin, nullptr);
}

TEST_F(GamePlacementTest, DummiesRideAtTheirOffsets)
{
    // These offsets belong to the kind of dummy. Offer puts each entry at (4, 1, 0), yet none of
    // the copies rides there.
    const struct {
        const char* name;
        D3DXVECTOR3 offset;
    } rows[] = {{"tmo_belt_dummy", {0.3f, 0.2f, -0.1f}},
                {"tmo_power_plug_dummy", {0, 0, -0.25f}},
                {"tmo_rope_dummy", {0, 0, -0.1f}},
                {"tmo_fuze_dummy", {0, -0.25f, -0.1f}}};
    for (const auto& row : rows) {
        MO* entry = bars->FindByName(row.name, 0);
        Carry(entry ? entry : Offer(bars, row.name, 1), bars);
        EXPECT_EQ(game->m_pSelection->GetChild(0)->POSREL, row.offset) << row.name;
        // CancelCarry returns 1 when it ended a carrying and 0 when there was none, as the call
        // after the loop checks.
        EXPECT_EQ(game->CancelCarry(), 1);
    }
    EXPECT_EQ(game->CancelCarry(), 0);
}

// Adds what fuze laying needs: a tmo_fuze with one point marker among the templates, and two fuze
// dummies on the level bar in game mode.
class GameFuzeLayingTest : public GamePlacementTest {
protected:
    void SetUp() override
    {
        GamePlacementTest::SetUp();
        M3DOMWorld* templates = manager->GetTemplateWorld();
        MO* fuze = templates->CreateMO("tmo_fuze");
        templates->GetRoot()->AddChild(fuze);
        fuze->BKS = 1;
        MO* marker = templates->CreateMO("tmo_fuze_point");
        fuze->AddChild(marker);
        entry = Offer(level->m_pBarRoot, "tmo_fuze_dummy", 2);
        game->m_bGameMode = 1;
    }
    void PressAt(float x, float y, int button = 0)
    {
        CursorAt(x, y);
        game->OnMouseInLevel(button);
    }
    // Valid only while a fuze is being laid, since the pointer is null afterwards. During laying
    // the path has one key more than the points pressed.
    uint32_t Keys() { return game->m_pFuzeBeingLaid->m_pFuzeCurve->GetPath()->GetKeyCount(); }
    MO* entry = nullptr;
};

TEST_F(GameFuzeLayingTest, PointsUpToTenOfPathAndTheUnitOnlyForAFinishedFuze)
{
    // Given up right after the first point: the fuze goes and the bar keeps its unit.
    Carry(entry, level->m_pBarRoot);
    PressAt(-4, 0);
    ASSERT_NE(game->m_pFuzeBeingLaid, nullptr);
    EXPECT_EQ(Keys(), 2u);
    EXPECT_EQ(game->m_pFuzeBeingLaid->POS, D3DXVECTOR3(-4, 0, 0));
    // The right press after a single point discards the fuze, so the level bar still holds both
    // units.
    PressAt(-4, 0, 1);
    EXPECT_EQ(Placed("tmo_fuze"), 0);
    EXPECT_EQ(entry->COUNT, 2);
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 0);

    Carry(entry, level->m_pBarRoot);
    PressAt(-4, 0);
    // Kept because the game drops its own pointer when the fuze is finished.
    MO* fuze = game->m_pFuzeBeingLaid;
    PressAt(2, 0);
    EXPECT_EQ(Keys(), 3u);
    ASSERT_EQ(fuze->GetChildCount(), 2);
    EXPECT_EQ(fuze->GetChild(1)->VALN, 2);
    // Markers are placed relative to the fuze, which stands at its first point: 2 - (-4) = 6.
    EXPECT_EQ(fuze->GetChild(1)->POSREL, D3DXVECTOR3(6, 0, 0));
    PressAt(-4, 0);  // about 12 of path now
    EXPECT_EQ(Keys(), 4u);
    // The third point was accepted although it took the path from about 6 to about 12. The cap of
    // 10 stops the press after the one that crosses it, so the key count stays at 4.
    PressAt(0, 1);
    EXPECT_EQ(Keys(), 4u);
    EXPECT_EQ(entry->COUNT, 2);
    PressAt(0, 1, 1);
    // The unit is taken when the fuze is finished, not when laying starts.
    EXPECT_EQ(entry->COUNT, 1);
    // Finishing drops the extra key: 4 keys become 3, one for each point laid.
    EXPECT_EQ(fuze->m_pFuzeCurve->GetPath()->GetKeyCount(), 3u);
    EXPECT_EQ(Placed("tmo_fuze"), 1);
    EXPECT_EQ(game->m_pFuzeBeingLaid, nullptr);
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 0);
    level->RemoveElement(level->m_pElementsRoot, fuze);
}

// Ctrl is read from the input layer; the selection keeps its own place as the pick-up position, so a
// refused drop puts every element back where it was.
TEST_F(GamePlacementTest, CtrlAddsAndRemovesThroughTheKeyboard)
{
    ScopedInputState input;
    TestWindow window;
    ASSERT_EQ(App().GetInput()->Init(nullptr, window.Get(), nullptr, 1), 1);
    MO* a = Element("tmo_a", 1, 0, 1, 1);
    MO* b = Element("tmo_b", 1, 0, -2, 0);
    CursorAt(1, 1);
    game->m_pHoveredElement = a;
    game->OnMouseInLevel(0);
    ASSERT_EQ(a->GetParent(), game->m_pSelection);
    // Let go elsewhere: the selection stands at (2, 1) now.
    game->m_pSelection->POS = D3DXVECTOR3(2, 1, 0);
    platform::testing::InjectKey(DIK_LCONTROL, true);
    // The injected key counts only after the input layer has been updated, both here and for the
    // release below.
    App().GetInput()->Update(1.0);
    CursorAt(-2, 0);
    game->m_pHoveredElement = b;
    game->OnMouseInLevel(0);
    ASSERT_EQ(b->GetParent(), game->m_pSelection);
    // Element b keeps its place in the level: (-2, 0) minus the selection's (2, 1) gives (-4, -1).
    EXPECT_EQ(b->POSREL, D3DXVECTOR3(-4, -1, 0));
    EXPECT_EQ(game->m_vPickUpPos, D3DXVECTOR3(2, 1, 0));
    game->RestorePickUpPosition();
    EXPECT_EQ(game->m_pSelection->POS, D3DXVECTOR3(2, 1, 0));
    // Ctrl on a selected element takes it out again.
    game->OnMouseInLevel(0);
    EXPECT_EQ(b->GetParent(), level->m_pElementsRoot);
    // Back in the level the element must no longer be positioned relative to a parent, or its
    // place would be read as an offset.
    EXPECT_EQ(b->m_bRelativePosition, 0);
    platform::testing::InjectKey(DIK_LCONTROL, false);
    App().GetInput()->Update(1.1);
    // Without Ctrl a press on nothing releases the selection into the level.
    game->m_pHoveredElement = nullptr;
    game->OnMouseInLevel(0);
    EXPECT_EQ(a->GetParent(), level->m_pElementsRoot);
    EXPECT_EQ(game->m_pSelection->GetChildCount(), 0);
    // The input layer was initialised with the window's handle, so it is shut down while the
    // window still exists.
    App().GetInput()->Shutdown();
}

}  // namespace
