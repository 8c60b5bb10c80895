// The professor's voice clips on the real voice stream of a manually mixed sound device: the results of
// opening a clip, the comment chance, the level-start, menu and idle rules, counting clips, his walk-in,
// talk and walk-out frame by frame with a clip that plays to its end, and the music themes.
#include "game/GameTree.h"

#include <crtrand.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "SoundWriters.h"
#include "TestSwitches.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "testing/SoundTesting.h"

namespace {

using game_tree::GameTreeTest;

constexpr int kRate = 22050;
constexpr unsigned kSeed = 4711;
constexpr float kHome = 4.0f;
constexpr double kFrame = 0.05;
const float kPi = 3.14159265f;

// The professor with the parts his animation moves: body (mouth first), head (two eyes first).
const char* const kProfessor = "mo_prof\n{\n\tPOSREL 4 5 6\n\tVELOCITY 20\n\tbody\n\t{\n\t\tPOSREL 0 0 0\n"
                               "\t\t3DO to_mouth\n\t\t{\n\t\t}\n\t\thead\n\t\t{\n\t\t\tPOSREL 0 0.3 0\n"
                               "\t\t\t3DO to_eye_l\n\t\t\t{\n\t\t\t}\n\t\t\t3DO to_eye_r\n\t\t\t{\n\t\t\t}\n"
                               "\t\t}\n\t}\n}\n";

// A game tree with a sound device whose output the test mixes, and clips written by the test.
class GameVoicesTest : public GameTreeTest {
protected:
    void SetUp() override
    {
        GameTreeTest::SetUp();
        std::string elements = game_tree::CompleteElements();
        const std::string plain = "mo_prof\n{\n\tPOSREL 4 5 6\n}\n";
        elements.replace(elements.find(plain), plain.size(), kProfessor);
        Write("scripts/elements/elements.fsc", elements);
        App().Speech = 1;
        App().SpeechVol = 0;
        App().CommentFrequency = 100;
    }
    void TearDown() override
    {
        Restart();  // the device goes before manual mixing ends
        GameTreeTest::TearDown();
    }
    void StartSound() { ASSERT_EQ(App().GetSoundManager()->Init(0, nullptr, 0, 2, kRate, 16, App().GetLog()), 1); }
    // A clip of the given length: a tone, so that it is heard.
    static void WriteClip(const std::string& path, double seconds)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::vector<float> samples(static_cast<size_t>(seconds * kRate));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(0.4 * std::sin(2 * kPi * 440.0 * i / kRate));
        ASSERT_TRUE(WriteOgg(path, samples, kRate, 1, 0.1));
    }
    // Mixes until the voice stream has ended by itself; false when it never did.
    bool MixUntilVoiceEnds(CQORGame& game)
    {
        for (int i = 0; i < 1000 && game.m_VoiceStream.IsPlaying(); ++i) {
            platform::testing::Mix(400);
            if (!platform::testing::WaitForWorkersAtRest())
                return false;
        }
        return !game.m_VoiceStream.IsPlaying();
    }
    // One frame: the game time goes on, the professor's rules run, then the scene moves him.
    void Frame(CQORGame& game, double* frameTime)
    {
        App().m_dGameTime += *frameTime;
        game.UpdateProfessor(*frameTime);
        game.m_pProf->Update(nullptr);
    }
    CQORGame& InitAway()
    {
        CQORGame& game = InitGame();
        game.m_bStartScreen = 0;
        return game;
    }

    // The game away from the start screen with sound, an advancement clip of 0.3 s, and the professor moved
    // by the game time and the frame time given.
    CQORGame& AwayWithAClip(double* frameTime)
    {
        WriteClip("data/sounds/advancement/00.ogg", 0.3);
        CQORGame& game = InitAway();
        StartSound();
        if (game.m_pProf)
            game.m_pProf->SetTimes(&App().m_dGameTime, frameTime);
        return game;
    }

    ScopedManualMixing m_Mixing;
};

TEST_F(GameVoicesTest, OpenResultsForSpeechOffNoDevicePlayingAndMissingClip)
{
    WriteClip("data/sounds/menu/00.ogg", 0.5);
    CQORGame& game = InitAway();
    game.m_nVoiceOpenResult = 123;

    App().Speech = 0;
    EXPECT_EQ(game.OpenOggFromDirByID("data/sounds/menu", 0), -1);
    App().Speech = 1;
    EXPECT_EQ(game.OpenOggFromDirByID("data/sounds/menu", 0), static_cast<int32_t>(E_FAIL));  // no device yet
    EXPECT_EQ(game.m_nVoiceOpenResult, 123);  // neither early answer touches the kept result

    StartSound();
    EXPECT_NE(game.OpenOggFromDirByID("data/sounds/menu", 7), 0);
    EXPECT_NE(game.m_nVoiceOpenResult, 0);
    game.ShowProfessor();  // a failed open does not call him
    EXPECT_FLOAT_EQ(game.m_pProf->m_vPosRelTarget.x, kHome);
    EXPECT_EQ(game.PlayPendingVoice(), 0);  // nothing opened: nothing to start
    EXPECT_FALSE(game.m_VoiceStream.IsPlaying());

    EXPECT_EQ(game.OpenOggFromDirByID("data/sounds/menu", 0), 0);
    EXPECT_EQ(game.m_nVoiceOpenResult, 0);
    EXPECT_EQ(game.PlayPendingVoice(), 0);
    EXPECT_TRUE(game.m_VoiceStream.IsPlaying());
    EXPECT_EQ(game.OpenOggFromDirByID("data/sounds/menu", 0), -1);  // no new clip while one plays
}

TEST_F(GameVoicesTest, CommentChanceAlwaysAtHundredAndOneInAHundredAtZero)
{
    CQORGame& game = Game();
    constexpr int kDraws = 20000;
    crt_srand(kSeed);
    for (int i = 0; i < kDraws; ++i)
        ASSERT_TRUE(game.CommentChance());

    App().CommentFrequency = 0;
    crt_srand(kSeed);
    int expected = 0;
    for (int i = 0; i < kDraws; ++i)
        expected += crt_rand() % 100 == 0 ? 1 : 0;
    crt_srand(kSeed);
    int comments = 0;
    for (int i = 0; i < kDraws; ++i)
        comments += game.CommentChance() ? 1 : 0;
    EXPECT_EQ(comments, expected);
    EXPECT_GT(comments, kDraws / 100 / 2);
    EXPECT_LT(comments, kDraws / 100 * 2);
}

TEST_F(GameVoicesTest, LevelStartRulesOverrideInTheirOrder)
{
    struct Row {
        int32_t n, explosives, power, balls, mechanics;
        int32_t expected;  // -1: the first draw % 3; -2: 3 + the second draw % 2
    };
    const Row rows[] = {
        {5, 0, 0, 0, 0, -1},  {4, 0, 0, 0, 3, 6},    {5, 0, 0, 0, 3, -1},  // 60 % of mechanics is too few
        {4, 0, 0, 0, 2, -1},  {11, 0, 0, 0, 0, -2},  {12, 0, 0, 0, 12, -2}, {6, 0, 0, 5, 0, 7},
        {20, 0, 0, 5, 20, 7}, {6, 0, 5, 0, 0, 8},    {7, 0, 5, 0, 0, -1},   {20, 0, 15, 9, 0, 8},
        {11, 5, 0, 0, 0, 5},  {20, 5, 20, 9, 20, 5}, {5, 4, 0, 0, 0, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "n " << row.n << " explosives " << row.explosives << " power " << row.power
                                        << " balls " << row.balls << " mechanics " << row.mechanics);
        crt_srand(kSeed);
        const int32_t first = crt_rand() % 3;
        const int32_t second = 3 + crt_rand() % 2;
        crt_srand(kSeed);
        const int32_t clip = CQORGame::LevelStartClip(row.n, row.explosives, row.power, row.balls, row.mechanics);
        EXPECT_EQ(clip, row.expected == -1 ? first : row.expected == -2 ? second : row.expected);
    }
}

TEST_F(GameVoicesTest, LevelStartOpensTheBombClipForElevenEntriesWithFiveBombs)
{
    WriteClip("data/sounds/level_start/05.ogg", 0.3);  // the only clip: any other choice fails to open
    CQORGame& game = InitAway();
    StartSound();
    CQORLevel& level = *game.m_pLevel;
    ASSERT_NE(level.m_pElementsRoot, nullptr);
    ASSERT_NE(level.m_pBarRoot, nullptr);
    auto add = [&](MO* root, const char* name) {
        MO* mo = new MO(root->GetWorld());
        mo->SetName(name);
        root->AddChild(mo);
    };
    for (const char* name : {"bomb_a", "bomb_b", "bomb_c"})
        add(level.m_pElementsRoot, name);
    EXPECT_EQ(game.PlayLevelStartVoice(), 0);  // three entries are too few: nothing chosen
    EXPECT_FALSE(game.m_VoiceStream.GetBuffer());
    for (const char* name : {"bomb_d", "bomb_e", "plank", "plank", "pipe"})
        add(level.m_pElementsRoot, name);
    for (const char* name : {"ball_small", "ball_big", "gear"})
        add(level.m_pBarRoot, name);
    EXPECT_EQ(game.PlayLevelStartVoice(), 0);
    EXPECT_NE(game.m_VoiceStream.GetBuffer(), nullptr);
    EXPECT_FLOAT_EQ(game.m_pProf->m_vPosRelTarget.x, CQORGame::kProfessorInView);
}

TEST_F(GameVoicesTest, EventClipsOpenFromTheirFoldersByTheirRules)
{
    for (int i = 0; i < 8; ++i)
        WriteClip(FormatString("data/sounds/simulation_start/%02d.ogg", i), 0.2);
    CQORGame& game = InitAway();
    StartSound();

    game.m_bLabGame = 0;
    game.PlayRunStartVoice();  // only a lab game comments
    EXPECT_FALSE(game.m_VoiceStream.GetBuffer());
    game.m_bLabGame = 1;
    game.PlayRunStopVoice(0);  // no stop clips: the open fails and he stays home
    EXPECT_NE(game.m_nVoiceOpenResult, 0);
    EXPECT_FLOAT_EQ(game.m_pProf->m_vPosRelTarget.x, kHome);
    game.PlayRunStartVoice();
    EXPECT_EQ(game.m_nVoiceOpenResult, 0);
    EXPECT_FLOAT_EQ(game.m_pProf->m_vPosRelTarget.x, CQORGame::kProfessorInView);

    // A result folder without clips plays nothing; one with clips picks by the game time's milliseconds.
    std::filesystem::create_directories("data/sounds/result_01");
    game.m_nVoiceOpenResult = 77;
    game.PlayResultVoice(1);
    EXPECT_EQ(game.m_nVoiceOpenResult, 77);
    WriteClip("data/sounds/result_02/01.ogg", 0.2);  // two clips, but only clip 1 would open
    WriteClip("data/sounds/result_02/02.ogg", 0.2);
    App().m_dGameTime = 3.125;  // 3125 ms: clip 1 of 2
    game.PlayResultVoice(2);
    EXPECT_EQ(game.m_nVoiceOpenResult, 0);
}

TEST_F(GameVoicesTest, CountClipsCountsTheFilesOfTheExtension)
{
    const std::string dir = Path("clips");
    EXPECT_EQ(CQORGame::CountClips(dir.c_str(), "ogg"), 0);  // no folder
    std::filesystem::create_directories(dir);
    EXPECT_EQ(CQORGame::CountClips(dir.c_str(), "ogg"), 0);
    for (const char* name : {"00.ogg", "01.ogg", "02.ogg", "notes.txt", "03.wav"})
        Write(dir + "/" + name, "x");
    EXPECT_EQ(CQORGame::CountClips(dir.c_str(), "ogg"), 3);
    EXPECT_EQ(CQORGame::CountClips(dir.c_str(), "txt"), 1);
}

TEST_F(GameVoicesTest, MenuClipTriedTwentySecondsAfterTheLastAndPlayedAtOnce)
{
    for (int i = 0; i <= 5; ++i)
        WriteClip(FormatString("data/sounds/menu/%02d.ogg", i), 0.2);
    CQORGame& game = InitGame();
    StartSound();
    game.m_dNextMenuClipTime = 0.0;
    game.m_nVoiceOpenResult = 55;

    App().m_dGameTime = 20.0;  // not more than 20 s yet
    game.UpdateMenuVoice();
    EXPECT_EQ(game.m_nVoiceOpenResult, 55);
    EXPECT_EQ(game.m_dNextMenuClipTime, 0.0);

    crt_srand(kSeed);
    const int r1 = crt_rand() % 3;
    const int r2 = crt_rand() % 3;
    crt_srand(kSeed);
    App().m_dGameTime = 20.4375;  // 20437 ms: 7 is above 5, no clip, but the next try is timed
    game.UpdateMenuVoice();
    EXPECT_EQ(game.m_nVoiceOpenResult, 55);
    EXPECT_EQ(game.m_dNextMenuClipTime, 20.4375 - r1);

    const double next = 20.4375 - r1 + 20.6875;  // 5 ms in its last digit: clip 5
    App().m_dGameTime = next;
    game.UpdateMenuVoice();
    EXPECT_EQ(game.m_nVoiceOpenResult, 0);
    EXPECT_TRUE(game.m_VoiceStream.IsPlaying());  // played at once, without the professor
    EXPECT_FLOAT_EQ(game.m_pProf->m_vPosRelTarget.x, kHome);
    EXPECT_EQ(game.m_dNextMenuClipTime, next - r2);
}

TEST_F(GameVoicesTest, IdleNeedsAQuietLabGameBelowTheFullCommentFrequency)
{
    CQORGame& game = InitGame();
    const double even = 40.0;              // 40 s x 1000 x 100: an even integer part
    const double odd = 40.0 + 1.0 / 1024;  // 4000097.65625: odd
    struct Row {
        BYTE labGame, gameMode, startScreen, running;
        double lastActivity, time;
        int32_t frequency;
        bool idle;
    };
    const Row rows[] = {
        {1, 1, 0, 0, 0.0, even, 0, true},    {1, 1, 0, 0, 0.0, odd, 0, false},  {0, 1, 0, 0, 0.0, even, 0, false},
        {1, 0, 0, 0, 0.0, even, 0, false},   {1, 1, 1, 0, 0.0, even, 0, false}, {1, 1, 0, 1, 0.0, even, 0, false},
        {1, 1, 0, 0, 8.0, even, 0, false},   {1, 1, 0, 0, 7.9, even, 0, true},  {1, 1, 0, 0, 0.0, even, 99, true},
        {1, 1, 0, 0, 0.0, even, 100, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "lab " << int(row.labGame) << " game " << int(row.gameMode) << " start "
                                        << int(row.startScreen) << " running " << int(row.running) << " quiet since "
                                        << row.lastActivity << " at " << row.time << " frequency " << row.frequency);
        game.m_bLabGame = row.labGame;
        game.m_bGameMode = row.gameMode;
        game.m_bStartScreen = row.startScreen;
        game.m_pLevel->m_bRunning = row.running;
        game.m_dLastActivityTime = row.lastActivity;
        App().m_dGameTime = row.time;
        App().CommentFrequency = row.frequency;
        EXPECT_EQ(game.IsIdle(), row.idle);
    }
}

TEST_F(GameVoicesTest, ProfessorWalksInTalksUntilTheClipEndsAndWalksHome)
{
    double dt = kFrame;
    CQORGame& game = AwayWithAClip(&dt);
    MO* prof = game.m_pProf;
    ASSERT_NE(prof, nullptr);
    MO* body = prof->GetChild(0);
    ASSERT_NE(body, nullptr);
    MO* head = body->GetChild(0);
    ASSERT_NE(head, nullptr);
    M3DObject* mouth = body->GetO(0);
    ASSERT_NE(mouth, nullptr);
    prof->SetVisible(0);
    crt_srand(kSeed);

    game.PlayAdvancementVoice(0);
    ASSERT_EQ(game.m_nVoiceOpenResult, 0);
    head->ROT = D3DXVECTOR3(1, 1, 1);
    Frame(game, &dt);  // shown, sway and head at rest, walking in
    EXPECT_TRUE(prof->m_bVisible);
    EXPECT_EQ(head->ROT, D3DXVECTOR3(0, 0, 0));
    EXPECT_LT(prof->POSREL.x, kHome);
    int frames = 1;
    while (!(prof->m_bArrived && prof->POSREL.x == CQORGame::kProfessorInView) && frames < 100) {
        EXPECT_EQ(body->VALN, 0);
        EXPECT_FALSE(game.m_VoiceStream.IsPlaying());  // the clip waits for him
        Frame(game, &dt);
        ++frames;
    }
    EXPECT_EQ(frames, 7);  // 7 units at 20 per second in frames of 0.05 s

    Frame(game, &dt);  // arrived: the clip starts and he talks
    EXPECT_TRUE(game.m_VoiceStream.IsPlaying());
    EXPECT_EQ(body->VALN, 1);
    EXPECT_EQ(mouth->m_nFrameA, 0);
    EXPECT_EQ(mouth->m_nFrameB, 1);
    EXPECT_GE(prof->m_vGameB.x, -kPi / 8);
    EXPECT_LE(prof->m_vGameB.x, -kPi / 16);
    EXPECT_GE(prof->m_vGameB.y, -kPi / 16 - kPi / 20);
    EXPECT_LE(prof->m_vGameB.y, -kPi / 20);
    EXPECT_NE(body->m_vAngularVelocity.x, 0.0f);  // the sway of the same frame pulls him over

    dt = 0.02;  // the mouth: 0.35 of a frame step each frame, the third passes 1
    Frame(game, &dt);
    Frame(game, &dt);
    EXPECT_NEAR(mouth->m_fFrameBlend, 0.7f, 1e-5f);
    Frame(game, &dt);
    EXPECT_EQ(mouth->m_fFrameBlend, 0.0f);
    EXPECT_EQ(mouth->m_nFrameA, 1);
    EXPECT_GE(mouth->m_nFrameB, 0);
    EXPECT_LT(mouth->m_nFrameB, 10);
    EXPECT_NEAR(body->POSREL.y, std::sin(4.0 * App().m_dGameTime) * 0.025 - 0.02, 1e-6);

    // The clip plays to its end by itself: the stream's flag drops and he walks home.
    ASSERT_TRUE(MixUntilVoiceEnds(game));
    Frame(game, &dt);
    EXPECT_EQ(body->VALN, 0);
    EXPECT_FLOAT_EQ(prof->m_vPosRelTarget.x, kHome);
    dt = kFrame;
    for (frames = 0; prof->m_bVisible && frames < 100; ++frames)
        Frame(game, &dt);
    EXPECT_EQ(frames, 8);  // seven frames of walking, hidden in the frame after his arrival
    EXPECT_EQ(prof->POSREL.x, kHome);

    // The next clip opens and calls him again.
    game.PlayAdvancementVoice(0);
    EXPECT_EQ(game.m_nVoiceOpenResult, 0);
    EXPECT_FLOAT_EQ(prof->m_vPosRelTarget.x, CQORGame::kProfessorInView);
}

TEST_F(GameVoicesTest, ProfessorSentHomeWhenSpeechGoesOffOrTheClipWillNotPlay)
{
    double dt = kFrame;
    CQORGame& game = AwayWithAClip(&dt);
    MO* prof = game.m_pProf;
    ASSERT_NE(prof, nullptr);
    game.PlayAdvancementVoice(0);
    Frame(game, &dt);
    ASSERT_TRUE(prof->m_bVisible);
    App().Speech = 0;
    Frame(game, &dt);
    EXPECT_FLOAT_EQ(prof->m_vPosRelTarget.x, kHome);
    for (int i = 0; i < 100 && prof->m_bVisible; ++i)
        Frame(game, &dt);
    EXPECT_FALSE(prof->m_bVisible);

    // He arrives, but the clip cannot start: he turns back at once.
    App().Speech = 1;
    game.PlayAdvancementVoice(0);
    game.m_VoiceStream.Close();  // the opened clip is gone; the kept result still says 0
    for (int i = 0; i < 20; ++i)
        Frame(game, &dt);
    EXPECT_FLOAT_EQ(prof->m_vPosRelTarget.x, kHome);
    EXPECT_EQ(prof->GetChild(0)->VALN, 0);
}

TEST_F(GameVoicesTest, MusicThemeOpensOnTheMusicStreamAndLoops)
{
    CQORGame& game = InitGame();
    game.PlayMusicTheme(2);  // no device: silent, and the theme is kept
    EXPECT_EQ(game.m_nMusicTheme, 2);
    EXPECT_FALSE(game.m_MusicStream.GetBuffer());

    WriteClip("data/music/theme01.ogg", 0.25);
    StartSound();
    game.PlayMusicTheme(1);
    EXPECT_EQ(game.m_nMusicTheme, 1);
    ASSERT_NE(game.m_MusicStream.GetBuffer(), nullptr);
    EXPECT_FALSE(game.m_MusicStream.IsPlaying());  // opening does not play
    ASSERT_EQ(game.m_MusicStream.Play(1), 0);
    for (int i = 0; i < 40; ++i) {  // 0.73 s of mixing: three times the theme
        platform::testing::Mix(400);
        ASSERT_TRUE(platform::testing::WaitForWorkersAtRest());
    }
    EXPECT_TRUE(game.m_MusicStream.IsPlaying());
    game.m_MusicStream.Stop();
}

}  // namespace
