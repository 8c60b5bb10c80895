// The decisions of the game's drawing that hold without a device: the look of held elements (carried
// dummies, the placement check and its 0.25 s throttle), the fuze keys taken from the points, the boards,
// NormalizeRect, the bar-count digits, the caption and the certificate's lines.
#include "game/GameBoard.h"

#include <cmath>
#include <memory>

#include "app/QORApp.h"
#include "engine/gui/NoltWnd.h"
#include "engine/render/Shader.h"
#include "engine/render/SplinePath.h"
#include "engine/script/Lab.h"
#include "game/HoverHint.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/FuzeCurve.h"

namespace {

using game_board::GameBoardTest;

const float kTolerance = 1e-5f;

// The two empty shaders serve only as markers: the tests compare which of them m_pMatSelection
// points to and never look into them.
class GameDrawingTest : public GameBoardTest {
protected:
    void SetUp() override
    {
        GameBoardTest::SetUp();
        game->m_pMatSelectionValid = &valid;
        game->m_pMatSelectionInvalid = &invalid;
        game->m_pMatSelection = &valid;
    }
    void TearDown() override
    {
        // The curves were created with new by Fuze(), so they are deleted here. The pointers are
        // reset so that the board's teardown does not meet a deleted curve.
        for (MO* fuze : fuzes) {
            delete fuze->m_pFuzeCurve;
            fuze->m_pFuzeCurve = nullptr;
        }
        GameBoardTest::TearDown();
    }
    // A fuze element with a curve of the given key positions (and as many point children as points).
    MO* Fuze(const std::vector<D3DXVECTOR3>& keys, int points, MO* parent = nullptr)
    {
        MO* fuze = Element("tmo_fuze", 20, 0, 0, 0, parent);
        fuze->m_pFuzeCurve = new CFuzeCurve(level->GetFuzeHost(), fuze, nullptr);
        fuzes.push_back(fuze);
        for (const D3DXVECTOR3& k : keys)
            fuze->m_pFuzeCurve->GetPath()->AddKey(k, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));
        // Every point gets a position of its own, (0, 1), (1, 2), (2, 3) and so on, so a key shows
        // which point it was taken from.
        for (int i = 0; i < points; ++i)
            Part(fuze, "point")->POS = D3DXVECTOR3(static_cast<float>(i), 1.0f + static_cast<float>(i), 0);
        return fuze;
    }
    void Carry(const char* name) { Select(Element(name, 0, 0)); }
    bool Valid() const { return game->m_pMatSelection == &valid; }

    CShader valid, invalid;
    std::vector<MO*> fuzes;
};

TEST_F(GameDrawingTest, ACarriedFuzeDummyIsValidOnlyWhileTheLaidFuzeIsShortAndItsNewestSegmentLong)
{
    Carry("tmo_fuze_dummy");
    game->DecideSelectionMaterial();
    EXPECT_TRUE(Valid()) << "no fuze is being laid";
    std::vector<D3DXVECTOR3> many;
    // Seventeen keys 0.3 apart span 16 * 0.3 = 4.8. That is well within the length allowed, so
    // only the number of keys can refuse this fuze.
    for (int i = 0; i < 17; ++i)
        many.push_back(D3DXVECTOR3(0.3f * static_cast<float>(i) - 2.5f, 0, 0));
    // Three limits are tried one at a time: the number of keys (16 pass, 17 do not), the length
    // (10.5 is too long) and the newest segment (0.05 is too short). A single key has no segment
    // to measure and passes.
    const struct {
        const char* what;
        std::vector<D3DXVECTOR3> keys;
        bool valid;
    } cases[] = {
        {"one key", {D3DXVECTOR3(0, 0, 0)}, true},
        {"two keys 1.0 apart", {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0)}, true},
        {"newest segment 0.05", {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(1.05f, 0, 0)}, false},
        {"length 10.5", {D3DXVECTOR3(-5, 0, 0), D3DXVECTOR3(5.5f, 0, 0)}, false},
        {"17 keys, length 4.8", many, false},
        {"16 keys", std::vector<D3DXVECTOR3>(many.begin(), many.end() - 1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_pFuzeBeingLaid = Fuze(c.keys, 0);
        // Starts from the opposite answer, so that a call which decides nothing fails the row.
        game->m_pMatSelection = c.valid ? &invalid : &valid;
        game->DecideSelectionMaterial();
        EXPECT_EQ(Valid(), c.valid);
    }
}

TEST_F(GameDrawingTest, ACarriedRopeDummyIsValidOverAFreeUnlockedPointThatIsNoEndOfTheRopeBeingLaid)
{
    MO* element = Element("tmo_post", 1, 0, 1, 1);
    // The point lies at (1, 1.05) and the cursor will be at (1, 1), so it is 0.05 away and counts
    // as the one under the cursor. The other element's point at (3, 3) is far from it.
    CTag* point = Tag(element, "Rope01", 1.0f, 1.05f);
    CTag* other = Tag(Element("tmo_other", 1, 0, 3, 3), "Rope01", 3, 3);
    Carry("tmo_rope_dummy");
    CursorAt(1.0f, 1.0f);
    CConnector laid;
    const struct {
        const char* what;
        MO* hovered;
        CTag* connected;
        DWORD locked;
        CTag* laidEnd;
        bool valid;
    } cases[] = {
        {"free point", element, nullptr, 0, nullptr, true},
        {"nothing hovered", nullptr, nullptr, 0, nullptr, false},
        {"point already connected", element, other, 0, nullptr, false},
        {"point of a locked element", element, nullptr, 1, nullptr, false},
        {"end A of the rope being laid", element, nullptr, 0, point, false},
        {"another rope being laid", element, nullptr, 0, other, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_pHoveredElement = c.hovered;
        point->connected = c.connected;
        point->lockedMark = c.locked;
        // Only end A is filled in. In the last row the rope being laid starts at the other point,
        // so this one is still free to take its second end.
        laid.m_pTagA = c.laidEnd;
        game->m_pConnection = c.laidEnd ? &laid : nullptr;
        game->m_pMatSelection = c.valid ? &invalid : &valid;
        game->DecideSelectionMaterial();
        EXPECT_EQ(Valid(), c.valid);
    }
    // The connector is a local of this test, so the game must not keep its address.
    game->m_pConnection = nullptr;
    point->connected = nullptr;
}

TEST_F(GameDrawingTest, ThePlacementCheckRunsOnlyWhenTriggeredAndAtMostEveryQuarterSecond)
{
    Select(Element("tmo_box", 1, 0, 0, 0));
    App().m_dGameTime = 10.0;
    // The time of the last action doubles as a probe: it changes only when the check really runs,
    // so an unchanged 10.0 shows that there was none.
    game->m_dLastActionTime = 10.0;
    game->DecideSelectionMaterial();
    EXPECT_TRUE(Valid()) << "nothing carried, no button, valid: no check";
    EXPECT_EQ(game->m_dLastActionTime, 10.0);

    game->m_pMatSelection = &invalid;  // as a refused operation leaves it
    // Exactly 0.25 s after the last action is still too early; at 10.26 the difference is 0.26 s,
    // the check runs and stamps the new time.
    App().m_dGameTime = 10.25;
    game->DecideSelectionMaterial();
    EXPECT_FALSE(Valid()) << "within 0.25 s the refusal stays";
    EXPECT_EQ(game->m_dLastActionTime, 10.0);
    App().m_dGameTime = 10.26;
    game->DecideSelectionMaterial();
    EXPECT_TRUE(Valid());
    EXPECT_EQ(game->m_dLastActionTime, 10.26);

    // A fuze of the selection outside the level area is refused at once, throttle or not.
    Select(Fuze({D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(9, 0, 0)}, 0));
    // A drag entry triggers the check although the material is valid. The game time is still
    // 10.26, equal to the last action, so the throttle would hold the check back; the fuze's key
    // at x = 9 is refused all the same.
    game->m_pDragBarEntry = game->m_pSelection;
    game->DecideSelectionMaterial();
    EXPECT_FALSE(Valid());
    game->m_pDragBarEntry = nullptr;
}

TEST_F(GameDrawingTest, FuzeKeysFollowThePointsButNeverPastThePathsKeys)
{
    // Three keys and five points: the last two points have no key to move and must be passed over.
    MO* fuze = Fuze({D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0)}, 5);
    game->RenderFuzes(level->m_pElementsRoot, &valid);
    CSplinePath* path = fuze->m_pFuzeCurve->GetPath();
    ASSERT_EQ(path->GetKeyCount(), 3u);
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(path->GetKey(k)->vPosition, fuze->GetChild(static_cast<int>(k))->POS);
    // An inner key's tangents follow from its neighbours: (2, 3) - (0, 1) = (2, 2), times 0.3
    // gives (0.6, 0.6), the same for the incoming and the outgoing side.
    const D3DXVECTOR3 tangent = (path->GetKey(2)->vPosition - path->GetKey(0)->vPosition) * 0.3f;
    EXPECT_NEAR(path->GetKey(1)->vTangentOut.x, tangent.x, kTolerance);
    EXPECT_NEAR(path->GetKey(1)->vTangentIn.y, tangent.y, kTolerance);
    EXPECT_EQ(path->GetKey(0)->vTangentOut, D3DXVECTOR3(0, 0, 0)) << "the ends keep their tangents";
    EXPECT_EQ(fuze->m_pFuzeCurve->GetShader(), &valid);

    // While it is laid the key after the last point follows the cursor.
    MO* laid = Fuze({D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0)}, 2);
    // This fuze has three keys but two points, so key 2 has no point of its own and takes the
    // cursor's position.
    game->m_pFuzeBeingLaid = laid;
    CursorAt(2.5f, -1.5f);
    game->RenderFuzes(level->m_pElementsRoot, &invalid);
    EXPECT_EQ(laid->m_pFuzeCurve->GetPath()->GetKey(2)->vPosition, D3DXVECTOR3(2.5f, -1.5f, 0));
    EXPECT_EQ(laid->m_pFuzeCurve->GetPath()->GetKey(1)->vPosition, laid->GetChild(1)->POS);
    game->m_pFuzeBeingLaid = nullptr;
}

TEST_F(GameDrawingTest, NormalizeRectSwapsOnlyTheReversedPairs)
{
    // A rectangle is two corners, so entries 0 and 2 form one pair and 1 and 3 the other, each
    // sorted by itself: {30, 2, 10, 4} swaps only the first pair and becomes {10, 2, 30, 4}.
    const struct {
        int32_t in[4];
        int32_t out[4];
    } cases[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}},       {{30, 2, 10, 4}, {10, 2, 30, 4}}, {{1, 40, 3, 20}, {1, 20, 3, 40}},
        {{-5, 9, -7, -9}, {-7, -9, -5, 9}}, {{6, 6, 6, 6}, {6, 6, 6, 6}},
    };
    for (const auto& c : cases) {
        int32_t out[4];
        NormalizeRect(out, c.in);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.out[i]) << c.in[0] << "," << c.in[1] << " corner " << i;
    }
}

TEST_F(GameDrawingTest, BarCountsShowTwoDigitsWithinZeroToNinetyNine)
{
    // Counts outside the range are held at its ends: 123 shows 99 and -3 shows 00. Each digit also
    // names the one before it, wrapping round: 42 has 3 and 1 as its previous digits, and 0 has 9.
    const struct {
        int32_t count;
        int32_t tens, ones;
    } cases[] = {{7, 0, 7}, {42, 4, 2}, {0, 0, 0}, {99, 9, 9}, {123, 9, 9}, {-3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        CQORGame::BarDigit d[2];
        CQORGame::BarCountDigits(c.count, d);
        EXPECT_EQ(d[0].digit, c.tens);
        EXPECT_EQ(d[1].digit, c.ones);
        EXPECT_EQ(d[0].previous, (c.tens + 9) % 10);
        EXPECT_EQ(d[1].previous, (c.ones + 9) % 10);
        EXPECT_FLOAT_EQ(d[0].x, 3.43f);
        EXPECT_FLOAT_EQ(d[1].x, 3.54f);
    }
}

TEST_F(GameDrawingTest, TheCaptionNumbersTheCurrentExperimentOfTheLab)
{
    std::snprintf(level->m_szName, sizeof level->m_szName, "%s", "Domino run");
    CMemoryChunk* experiments[5];
    for (int i = 0; i < 5; ++i)
        experiments[i] = game->m_pLab->AddExperiment("e");
    // Without a current experiment the number is a dash. Otherwise it is the place in the lab
    // counted from 1, so experiments[2] shows as 3.
    game->m_pLab->SetCurrentExperiment(nullptr);
    EXPECT_EQ(game->ExperimentCaption(), "Domino run (-/5)");
    game->m_pLab->SetCurrentExperiment(experiments[2]);
    EXPECT_EQ(game->ExperimentCaption(), "Domino run (3/5)");
    CMemoryChunk stranger(nullptr);
    game->m_pLab->SetCurrentExperiment(&stranger);
    EXPECT_EQ(game->ExperimentCaption(), "Domino run (0/5)") << "an experiment the lab does not hold";
    // The stranger lives only in this test, so the lab has to let go of it before the end.
    game->m_pLab->SetCurrentExperiment(nullptr);
}

TEST_F(GameDrawingTest, CertificateLinesDropEmptyLinesAndKeepToTheLimits)
{
    EXPECT_EQ(CQORGame::CertificateLines("Awarded\n\nto the\nbearer\n"),
              (std::vector<std::string>{"Awarded", "to the", "bearer"}));
    EXPECT_TRUE(CQORGame::CertificateLines("\n\n").empty());
    EXPECT_TRUE(CQORGame::CertificateLines(nullptr).empty());
    // Twelve lines, two more than the ten that are kept. The limit on a single line is separate:
    // 5000 characters without a break stay one line, cut to 255.
    std::string many;
    for (int i = 0; i < 12; ++i)
        many += "line\n";
    EXPECT_EQ(CQORGame::CertificateLines(many.c_str()).size(), 10u);
    const std::vector<std::string> cut = CQORGame::CertificateLines(std::string(5000, 'x').c_str());
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].size(), 255u);
}

TEST_F(GameDrawingTest, SelectingATabRaisesItsBarAndLowersTheOthersAndABarWithoutTabMovesAlone)
{
    MO* bars = game->m_pElementBars;
    MO* tabs = game->m_pBarsTabs;
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(tabs, nullptr);
    bars->DeleteChildren();
    // One bar more than there are tabs, so bar 2 has none. Selecting it still has to raise the
    // bar, lower both tabs and log the mismatch.
    for (int i = 0; i < 3; ++i)
        Part(bars, "bar");
    for (int i = 0; i < 2; ++i)
        Part(tabs, "mo_tab");
    bars->GetChild(1)->SetVisible(0);
    // The selected bar goes to -0.4 and the others to -2.0; the selected tab goes to 0 and the
    // others to -0.05. An index that fits no bar, such as -1 or 7, lowers everything.
    const struct {
        int32_t index;
        float bar[3];
        float tab[2];
    } cases[] = {
        {1, {-2.0f, -0.4f, -2.0f}, {-0.05f, 0.0f}},
        {2, {-2.0f, -2.0f, -0.4f}, {-0.05f, -0.05f}},
        {-1, {-2.0f, -2.0f, -2.0f}, {-0.05f, -0.05f}},
        {7, {-2.0f, -2.0f, -2.0f}, {-0.05f, -0.05f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // The tab buttons, the number keys and a new board select through the tab.
        game->SelectBarTab(c.index);
        // The targets are compared and not the current positions, so no time has to pass for the
        // bars to move.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bars->GetChild(i)->m_vPosRelTarget.y, c.bar[i]) << "bar " << i;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(tabs->GetChild(i)->m_vPosRelTarget.y, c.tab[i]) << "tab " << i;
    }
    EXPECT_EQ(bars->GetChild(1)->m_bVisible, 1) << "the selected hidden bar was shown";
    const std::string log = Log();
    const std::string line = "Drawing without a tab for every element bar";
    EXPECT_NE(log.find(line), std::string::npos);
    // The first and the last find agree only if the line occurs once, although the loop selected a
    // bar four times.
    EXPECT_EQ(log.find(line), log.rfind(line)) << "logged once";
}

TEST_F(GameDrawingTest, TheButtonBoardStopsAtItsFaceAndLaysTheButtonsOnIt)
{
    MO* board = game->m_pButtonBoard;
    ASSERT_NE(board, nullptr);
    MO* editor = Part(board, "mo_buttons_mode_editor");
    MO* gameFace = Part(board, "mo_buttons_mode_game");
    MO* front = Part(editor, "button");
    MO* back = Part(gameFace, "button");
    // The offset of 1 along y is turned with the board about x: at an angle of 1.0 it becomes (0,
    // cos 1, sin 1), about (0, 0.54, 0.84), and the board's x of 5 is added.
    front->POSREL = back->POSREL = D3DXVECTOR3(0, 1, 0);
    board->POS = D3DXVECTOR3(5, 0, 0);
    board->m_vAngularVelocity.x = 7.5f;
    board->ROT.x = 1.0f;
    game->UpdateButtonBoard();
    EXPECT_EQ(board->m_vAngularVelocity.x, 7.5f) << "still turning";
    EXPECT_NEAR(front->POS.y, std::cos(1.0f), kTolerance);
    EXPECT_NEAR(front->POS.z, std::sin(1.0f), kTolerance);
    EXPECT_NEAR(front->POS.x, 5.0f, kTolerance);
    EXPECT_NEAR(back->ROT.x, 1.0f - 3.1415927f, kTolerance) << "the back face is turned over";
    // The position is worked out and written as an absolute one, so the relative placement is
    // switched off; otherwise POSREL would be applied on top.
    EXPECT_EQ(front->m_bRelativePosition, 0);
    // Turning forwards past half a turn, 3.2 against 3.1416, stops the board, sets it exactly to
    // pi and leaves only the game face visible.
    board->ROT.x = 3.2f;
    game->UpdateButtonBoard();
    EXPECT_EQ(board->m_vAngularVelocity.x, 0.0f);
    EXPECT_EQ(board->ROT.x, 3.1415927f);
    EXPECT_EQ(editor->m_bVisible, 0);
    EXPECT_EQ(gameFace->m_bVisible, 1);
    // The way back ends at 0 in the same manner: -0.01 is past the stop and is set to 0, and the
    // game face is hidden.
    board->m_vAngularVelocity.x = -7.5f;
    board->ROT.x = -0.01f;
    game->UpdateButtonBoard();
    EXPECT_EQ(board->ROT.x, 0.0f);
    EXPECT_EQ(gameFace->m_bVisible, 0);
}

TEST_F(GameDrawingTest, TheGravityIndicatorRidesTheFlapAndTakesTheTypeOnce)
{
    MO* indicator = game->m_pBarsOscillator;
    MO* flap = game->m_pLevelBarPlank;
    ASSERT_NE(indicator, nullptr);
    ASSERT_NE(flap, nullptr);
    flap->POS = D3DXVECTOR3(3, 1, 0);
    // A quarter turn about y takes the offset (1, 0, 0) to (0, 0, -1). Added to the flap's (3, 1,
    // 0) this gives (3, 1, -1).
    flap->ROT.y = 1.5707964f;
    indicator->POSREL = D3DXVECTOR3(1, 0, 0);
    level->m_nGravityType = 1;
    game->PreRender();
    EXPECT_NEAR(indicator->POS.x, 3.0f, kTolerance);
    EXPECT_NEAR(indicator->POS.z, -1.0f, kTolerance) << "POSREL turned a quarter about y";
    EXPECT_EQ(indicator->ROT.y, flap->ROT.y);
    EXPECT_EQ(indicator->VALN, 1);
    EXPECT_EQ(indicator->m_bRelativePosition, 0);
    // Both the flap's angle and the gravity type change while the indicator is hidden, so keeping
    // the old values shows that neither was taken over.
    indicator->SetVisible(0);
    flap->ROT.y = 0.5f;
    level->m_nGravityType = 2;
    game->PreRender();
    EXPECT_EQ(indicator->VALN, 1) << "a hidden indicator stays as it is";
    EXPECT_NE(indicator->ROT.y, 0.5f);
}

}  // namespace

namespace {

class HoverGateTest : public game_board::GameBoardTest {};

TEST_F(HoverGateTest, TheHintIsDrawnOnlyWithToolTipsNoCertificateAndNoOtherWindowFocused)
{
    game->m_StringTable.Add("tmo_crate", "A crate.", 8);
    CNoltWnd other;
    // The first row meets all the conditions, and each later row breaks exactly one of them.
    const struct {
        const char* what;
        int32_t toolTips;
        bool certificate;
        CNoltWnd* focus;
        bool drawn;
    } cases[] = {
        {"tool tips on", 1, false, App().GetDesktop(), true},
        {"tool tips off", 0, false, App().GetDesktop(), false},
        {"certificate shown", 1, true, App().GetDesktop(), false},
        {"a dialog holds the focus", 1, false, &other, false},
        {"nothing holds the focus", 1, false, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The hint becomes due only after the same key has been hovered for a while; 2 s is long
        // enough for Update to return true.
        const double start = 0.0, later = 2.0;
        game->m_pHoverHint->Update("tmo_box", 0, 0, 0, &start);  // a new key: the anchor is pending again
        game->m_pHoverHint->Update("tmo_crate", 0, 0, 0, &start);
        ASSERT_TRUE(game->m_pHoverHint->Update("tmo_crate", 0, 0, 0, &later));
        App().ToolTips = c.toolTips;
        if (game->m_pCertificate)
            game->m_pCertificate->m_bVisible = c.certificate ? 1 : 0;
        CNoltWnd::SetFocus(c.focus);
        game->RenderHoverHint();
        // Nothing is looked at on a screen: drawing the hint settles its anchor, so an anchor that
        // is still pending means that it was not drawn.
        EXPECT_EQ(!game->m_pHoverHint->IsAnchorPending(), c.drawn);
    }
    // The focus may still name the local window, so it is cleared before that window goes out of
    // scope.
    CNoltWnd::SetFocus(nullptr);
}

}  // namespace
