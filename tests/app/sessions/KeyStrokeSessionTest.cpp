// A player's key stroke reaches the game, which reads the keyboard's state once a frame: F9 on the start
// screen switches the shadows over, and a second stroke switches them back.
#include <dinput.h>

#include <memory>

#include "PlayerSession.h"

namespace sessions {
namespace {

using KeyStrokeSession = PlayerSession;

TEST_F(KeyStrokeSession, F9OnTheStartScreenSwitchesTheShadowsOverAndBack)
{
    auto before = std::make_shared<int32_t>(0);
    WaitForStartScreen();
    Check([before](WatchedApp& app) { *before = app.Shadows; });
    Key(DIK_F9);
    Wait(2);
    Check([before](WatchedApp& app) { EXPECT_NE(app.Shadows, *before) << "the first stroke of F9"; });
    Key(DIK_F9);
    Wait(2);
    Check([before](WatchedApp& app) { EXPECT_EQ(app.Shadows, *before) << "the second stroke of F9"; });
    Quit();
    EXPECT_EQ(Play(), 0);
}

}  // namespace
}  // namespace sessions
