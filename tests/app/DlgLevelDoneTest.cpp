// The level-done dialog laid out from its layout: on to the next experiment, a run again, the switch
// between the two solutions, and the quit whose question a No leaves and a Yes follows.
#include "app/DlgLevelDone.h"
#include "DialogFixture.h"
#include "app/DlgMessageBox.h"
#include "engine/script/Lab.h"
#include "scene/level/Level.h"

namespace dialogs {
namespace {

class LevelDoneTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_Dialog.SetGame(&Started());
        ASSERT_EQ(m_Dialog.LoadLayout((std::string(NOLT_GAME_TREE) + "/scripts/gui/leveldone.vsc").c_str()), 0);
        Desktop().AddChild(&m_Dialog, 10);
        m_Dialog.SetScale(1.0f, 1.0f);
        Game().m_pLab->AddExperiment("First");
        Game().m_pLab->AddExperiment("Second");
        Game().m_nLevelID = 0;
        m_Dialog.Show();
        m_Dialog.FocusFirstChild();
    }
    void TearDown() override
    {
        m_Dialog.Hide();
        // The dialog leaves the desktop before the application goes: a desktop destroyed first would take
        // the dialog's links to its controls with it.
        Desktop().RemoveChildNode(Desktop().GetChildren().Find(&m_Dialog));
        DialogTest::TearDown();
    }
    CQORGame& Game() { return *Started().m_pGame; }
    CQORLevel& Level() { return *Game().m_pLevel; }
    CNoltWnd* Child(int32_t id) { return m_Dialog.GetChildByID(id); }

    CDlgLevelDone m_Dialog;
};

// The level shows the dialog through its host, naming what the switch shows next; the praise line is set
// when the layout made it.
TEST_F(LevelDoneTest, TheLevelShowsTheDialogWithTheSwitchNamed)
{
    m_Dialog.Hide();
    Game().GetLevelHost()->ShowLevelDone("Show the solution", "Well done!");
    EXPECT_TRUE(m_Dialog.IsVisible());
    EXPECT_TRUE(Child(CDlgLevelDone::kSwitchID)->GetText() == "Show the solution");
    if (CNoltWnd* praise = Child(CDlgLevelDone::kPraiseID)) {
        EXPECT_TRUE(praise->GetText() == "Well done!");
    }
    EXPECT_TRUE(Child(CDlgLevelDone::kNextID)->HasFocus());
}

TEST_F(LevelDoneTest, NextHidesTheDialogAndGoesOnToTheNextExperiment)
{
    ASSERT_NE(Child(CDlgLevelDone::kNextID), nullptr);
    ClickOn(Child(CDlgLevelDone::kNextID));
    EXPECT_FALSE(m_Dialog.IsVisible());
    EXPECT_EQ(Game().m_nLevelID, 1);
    // The next experiment opens with its instructions.
    EXPECT_TRUE(Started().m_DlgMemoBox.IsVisible());
    Started().m_DlgMemoBox.Hide();
}

TEST_F(LevelDoneTest, RunAgainStartsANewRunFromTheStartOfTheClock)
{
    Started().m_dMainTime = 12.5;
    Level().m_bSolved = 1;
    ClickOn(Child(CDlgLevelDone::kAgainID));
    EXPECT_EQ(Game().m_bSkipLevelIntro, 1);
    EXPECT_EQ(Level().m_bRunning, 1);
    EXPECT_EQ(Level().m_bSolved, 0);
    EXPECT_EQ(Started().m_dMainTime, 0.0);
    EXPECT_FALSE(m_Dialog.IsVisible());
    Level().StartStop();
}

TEST_F(LevelDoneTest, TheSwitchShowsTheStoredSolutionAndThenThePlayersOwnAgain)
{
    ClickOn(Child(CDlgLevelDone::kSwitchID));
    EXPECT_EQ(Level().m_bStoredView, 1);
    EXPECT_TRUE(Child(CDlgLevelDone::kSwitchID)->GetText() == "My solution");
    EXPECT_TRUE(m_Dialog.IsVisible());
    ClickOn(Child(CDlgLevelDone::kSwitchID));
    EXPECT_EQ(Level().m_bStoredView, 0);
    EXPECT_TRUE(Child(CDlgLevelDone::kSwitchID)->GetText() == "Show the solution");
    // A level index past the lab's experiments finds no stored solution: the view stays.
    Game().m_nLevelID = 7;
    ClickOn(Child(CDlgLevelDone::kSwitchID));
    EXPECT_EQ(Level().m_bStoredView, 0);
}

TEST_F(LevelDoneTest, QuitAsksFirstAndOnlyYesLeavesForTheStartScreen)
{
    Game().m_bStartScreen = 0;
    ClickOn(Child(CDlgLevelDone::kQuitID));
    EXPECT_EQ(Game().m_nPendingAction, CDlgLevelDone::kPendingExit);
    CNoltWnd* question = m_Dialog.GetChildByID(CDlgLevelDone::GetQuestionID());
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(Desktop().m_nQuestionBoxID, CDlgLevelDone::GetQuestionID());
    ClickOn(question->GetChildByID(CDlgMessageBox::kNo));
    EXPECT_TRUE(m_Dialog.IsVisible());
    EXPECT_EQ(Game().m_nPendingAction, CDlgLevelDone::kPendingExit);
    ClickOn(Child(CDlgLevelDone::kQuitID));
    question = m_Dialog.GetChildByID(CDlgLevelDone::GetQuestionID());
    ASSERT_NE(question, nullptr);
    ClickOn(question->GetChildByID(CDlgMessageBox::kYes));
    EXPECT_FALSE(m_Dialog.IsVisible());
    EXPECT_EQ(Game().m_bStartScreen, 1);
    // A child's notification with the question's ID is no answer unless its code is Yes or OK.
    Game().m_nPendingAction = CDlgLevelDone::kPendingExit;
    Game().m_bStartScreen = 0;
    m_Dialog.Show();
    m_Dialog.OnNotify(CDlgLevelDone::GetQuestionID(), 4);
    EXPECT_TRUE(m_Dialog.IsVisible());
    EXPECT_EQ(Game().m_bStartScreen, 0);
}

}  // namespace
}  // namespace dialogs
