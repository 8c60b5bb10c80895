// The credits dialog laid out from its layout: the quit button ends the program with code 0, the back
// button only closes the page, and the page is drawn with nothing left bound.
#include "app/DlgCreditsMenu.h"

#include "DialogFixture.h"
#include "app/QORApp.h"

namespace dialogs {
namespace {

class DlgCreditsMenuTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        LayOut(&m_Dialog, "creditsmenu", 3);
        m_Dialog.Open();
    }
    void TearDown() override
    {
        TakeAway(&m_Dialog);
        DialogTest::TearDown();
    }
    static bool QuitPosted(WPARAM* code)
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                *code = msg.wParam;
                return true;
            }
        }
        return false;
    }
    CDlgCreditsMenu m_Dialog;
};

TEST_F(DlgCreditsMenuTest, BackClosesThePageAndQuitEndsTheProgramWithCodeZero)
{
    ASSERT_NE(m_Dialog.GetChildByID(CDlgCreditsMenu::kBackID), nullptr);
    EXPECT_TRUE(m_Dialog.GetChildByID(CDlgCreditsMenu::kQuitID)->HasFocus());
    WPARAM code = 99;
    ClickOn(m_Dialog.GetChildByID(CDlgCreditsMenu::kBackID));
    EXPECT_FALSE(m_Dialog.IsVisible());
    EXPECT_FALSE(QuitPosted(&code));
    m_Dialog.Open();
    Key(DIK_RETURN);  // on the focused quit button
    EXPECT_FALSE(m_Dialog.IsVisible());
    ASSERT_TRUE(QuitPosted(&code));
    EXPECT_EQ(code, 0u);
}

TEST_F(DlgCreditsMenuTest, ThePageLeavesNoTextureBound)
{
    IDirect3DDevice8* device = Started().GetRenderer()->GetDevice();
    device->BeginScene();
    EXPECT_EQ(m_Dialog.Render(&Started()), 0);
    device->EndScene();
    IDirect3DBaseTexture8* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(m_Dialog.Render(nullptr), E_FAIL);
}

TEST_F(DlgCreditsMenuTest, ThePageLooksAsDrawn) { ExpectLooksLike(&m_Dialog, "dialog_credits"); }

}  // namespace
}  // namespace dialogs
