// The contact callback on synthetic contact records between real bodies of small elements: goals, robot
// buttons, nails, the power lever, candles, zeppelins, the loudness tests and impact sounds, the rules of
// the second object, impact explosives and cutting balloons, and the sounds looked up once.
#include "game/GameBoard.h"

#include <functional>
#include <memory>
#include <string>

#include "TestSwitches.h"
#include "app/QORApp.h"
#include "engine/frame/Proto.h"
#include "engine/render/Model.h"
#include "engine/script/ValueScript.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundObject.h"
#include "scene/physics/PhysicsBody.h"
#include "scene/physics/PhysicsWorld.h"

namespace {

using game_board::GameBoardTest;

const BYTE kSwitchable = 0x10;

// A mono 16-bit WAVE file of four samples.
std::string Blip()
{
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint32_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string samples(8, '\x10');
    // The fields have to agree with one another: one channel of 16 bits makes blocks of 2 bytes,
    // and 22050 samples a second of 2 bytes each make 44100 bytes a second.
    const std::string format = u16(1) + u16(1) + u32(22050) + u32(44100) + u16(2) + u16(16);
    const std::string body = "WAVEfmt " + u32(16) + format + "data" + u32(8) + samples;
    // The RIFF size counts only what follows it: 8 + 4 + 16 + 4 + 4 + 8 = 44 here, for a file of
    // 52 bytes.
    return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

// Feeds hand-made contact records to the game's contact code and reads the outcome from the
// elements, the level's goal count and the voices of loaded sound effects. The records point to
// bodies in the game's physics world, but no test here steps that world, so the changes come from
// judging the contact alone.
class GameContactTest : public GameBoardTest {
protected:
    void SetUp() override
    {
        GameBoardTest::SetUp();
        ASSERT_TRUE(soundLog.Open(Path("sound.log").c_str()));
        ASSERT_EQ(sounds.Init(1, nullptr, 0, 2, 22050, 16, &soundLog), 1);
        Write("blip.wav", Blip());
        std::string script = std::string(CValueScript::kHeader) + "\n";
        // SOUND_FX_CRATE has to stay out of this list, because the last test counts on its lookup
        // failing.
        for (const char* name : {"SOUND_FX_ROBOT", "SOUND_FX_POWER_SWITCH", "SOUND_FX_ZEPPELIN", "SOUND_FX_BALL_STEEL",
                                 "SOUND_FX_LAMPCLICK", "SOUND_FX_SPRING", "SOUND_FX_BELLOW"})
            script += std::string("[") + name + "]\nType = \"NOLTSOUND_SOUND_2D\"\nFile = \"" + Path("blip.wav") +
                      "\"\nMultiStatic = 1\n\n";
        Write("soundfx.vsc", script);
        handler = &App().GetSoundFXHandler();
        ASSERT_EQ(handler->Init(&sounds), S_OK);
        ASSERT_EQ(handler->Load(Path("soundfx.vsc").c_str()), S_OK);
        handler->Enable(1);
        sphere = std::make_unique<CModel>();
        sphere->SetCollisionShapes({{0, 0, 0, 0.1f}}, {});
        // More than 1 s after zero, so a robot whose last switch time is 0 accepts its first
        // press.
        App().m_dMainTime = 10.0;
    }
    void TearDown() override
    {
        // The bodies were made from the sphere model and name elements as their owners, so they go
        // before the board's own teardown. The effects are cleared before the manager they were
        // set up with releases its sounds.
        game->m_pPhysicsWorld->Clear();
        handler->Clear();
        sounds.ReleaseAll();
        GameBoardTest::TearDown();
    }
    CPhysicsBody* Body(MO* owner, float x, float y)
    {
        D3DXMATRIX at;
        D3DXMatrixTranslation(&at, x, y, 0);
        CPhysicsBody* body = game->m_pPhysicsWorld->AddBody(sphere.get(), owner, 0, &at, -1, 0);
        EXPECT_NE(body, nullptr);
        return body;
    }
    // A contact of A's body (at (0, 0.2)) with B's (at the origin) at the point, with A moving down.
    CPhysicsContact Contact(MO* a, MO* b, float normalSpeed, float pointSpeedSq, D3DXVECTOR3 point = {0, 0, 0})
    {
        // All fields start at zero, so a rule that goes by a body's speed sees none until the test
        // fills in vVelocity1 itself.
        CPhysicsContact c{};
        // Two spheres of radius 0.1 with their centres 0.2 apart just touch. Each call adds two
        // new bodies, even for an element that got one from an earlier call.
        c.pBody1 = Body(a, 0, 0.2f);
        c.pBody2 = Body(b, 0, 0);
        c.vNormal = D3DXVECTOR3(0, 1, 0);
        // The point is the origin unless a test says otherwise, so a tag at (0.05, 0) lies 0.05
        // from the contact.
        c.vPoint = point;
        c.fNormalSpeed = normalSpeed;
        c.fPointSpeedSq = pointSpeedSq;
        c.pBody1->GetMass(&c.mass1);
        c.pBody2->GetMass(&c.mass2);
        return c;
    }
    int32_t Judge(const CPhysicsContact& c) { return game->JudgeContact(&c); }
    bool Playing(const char* name, int voice = 0) { return handler->Find(name)->IsPlaying(voice) != 0; }

    // Members are destroyed in reverse order, so the manual mixing and the log both outlast the
    // sound manager, which holds a pointer to the log.
    ScopedManualMixing mixing;
    CProto soundLog;
    SoundManager sounds;
    CSoundFXHandler* handler = nullptr;
    std::unique_ptr<CModel> sphere;
};

TEST_F(GameContactTest, BodiesWithoutOwnersCollideAndATargetGoalIsReportedOnce)
{
    CPhysicsContact orphan{};
    orphan.pBody1 = Body(nullptr, 0, 0);
    orphan.pBody2 = Body(nullptr, 1, 0);
    EXPECT_EQ(Judge(orphan), 1);
    EXPECT_EQ(CQORGame::OnContact(&orphan), 1);

    MO* ball = Element("tmo_ball", 13, 0);
    MO* zone = Element("tmo_zone", 8, 0);
    // The ball touches a part and not the zone itself, so the goal has to be recognised through
    // the element that the part belongs to.
    MO* part = Part(zone, "rim");
    ball->m_pLinkedMO = zone;
    level->m_nGoalsRequired = 2;
    EXPECT_EQ(Judge(Contact(ball, part, 0, 0)), 1);
    EXPECT_EQ(ball->m_bTargetGoalReached, 1);
    EXPECT_EQ(level->m_nGoalsReached, 1);
    Judge(Contact(zone, ball, 0, 0));
    EXPECT_EQ(level->m_nGoalsReached, 1);
}

TEST_F(GameContactTest, ARobotsButtonSwitchesItAtMostOnceASecondWithItsMotorSound)
{
    MO* robot = Element("tmo_robot", 12, kSwitchable);
    robot->SetTimes(&App().m_dMainTime, nullptr);
    robot->m_nVoiceHandle = -1;
    Tag(robot, "Button", 0.05f, 0);
    MO* ball = Element("tmo_ball", 13, 0);
    const struct {
        double now;
        float normalSpeed;
        float valf;
    } touches[] = {
        {10.0, -0.25f, 0.0f},  // exactly -0.25 presses nothing
        {10.0, -0.3f, 1.0f},   // the first press: the last switch time was 0
        {10.5, -0.3f, 1.0f},   // within 1 s
        {11.0, -0.3f, 1.0f},   // exactly 1 s
        {11.1, -0.3f, 0.0f},   // after more than 1 s
    };
    // One robot goes through all the rows. The press at 10.0 stamps that time; 10.5 and 11.0 lie
    // 0.5 s and exactly 1 s later and change nothing; 11.1 is the first more than 1 s later and
    // switches the robot off again.
    for (const auto& t : touches) {
        App().m_dMainTime = t.now;
        EXPECT_EQ(Judge(Contact(ball, robot, t.normalSpeed, 0)), 1);
        EXPECT_EQ(robot->VALF, t.valf) << t.now;
        if (t.now == 10.0 && t.valf == 1.0f) {
            EXPECT_NE(robot->m_nVoiceHandle, -1);
            EXPECT_TRUE(Playing("SOUND_FX_ROBOT", robot->m_nVoiceHandle));
        }
    }
    EXPECT_EQ(robot->m_nVoiceHandle, -1);
    EXPECT_FALSE(Playing("SOUND_FX_ROBOT"));
    EXPECT_EQ(robot->m_dTimeStamp, 11.1);
}

TEST_F(GameContactTest, NailsPierceBalloonsWithinTheirReach)
{
    // Each kind of nail has a distance within its reach and one beyond it: the plain nail's reach
    // ends between 0.04 and 0.06, the hammer nail's between 0.13 and 0.15. Both speeds are passed
    // as 0, so piercing needs no hard hit.
    const struct {
        const char* nail;
        float distance;
        bool nailFirst;
        int pierced;
    } cases[] = {{"tmo_nail", 0.04f, false, 1},        {"tmo_nail", 0.06f, false, 0},
                 {"tmo_hammer_nail", 0.13f, false, 1}, {"tmo_hammer_nail", 0.15f, false, 0},
                 {"tmo_nail", 0.04f, true, 1},         {"tmo_hammer_nail", 0.13f, true, 1}};
    for (const auto& c : cases) {
        MO* balloon = Element("tmo_balloon", 71, 0);
        MO* nail = Element(c.nail, 5, 0);
        Tag(nail, "Pike", c.distance, 0);
        Judge(c.nailFirst ? Contact(nail, balloon, 0, 0) : Contact(balloon, nail, 0, 0));
        EXPECT_EQ(balloon->VALN, c.pierced) << c.nail << " " << c.distance << " " << c.nailFirst;
    }
}

TEST_F(GameContactTest, ThePowerLeverIsKnockedOverOnlyFromItsUpPositionAndSoundsOnce)
{
    MO* ball = Element("tmo_ball", 13, 0);
    MO* lever = Part(Element("tmo_power_switch", 33, 0), "tmo_power_switch_lever");
    lever->ROT.x = -1.0f;
    Judge(Contact(ball, lever, 0, 0));
    EXPECT_EQ(lever->m_vAngularVelocity.x, 0.0f);
    lever->ROT.x = 1.0f;
    Judge(Contact(ball, lever, 0, 0));
    EXPECT_EQ(lever->m_vAngularVelocity.x, -10.0f);
    EXPECT_EQ(lever->VALN, 1);
    EXPECT_TRUE(Playing("SOUND_FX_POWER_SWITCH", 0));
    // ROT.x is still 1 here, so only the state left by the knock before keeps the lever from
    // sounding again; a second play would show up on voice 1.
    Judge(Contact(ball, lever, 0, 0));
    EXPECT_FALSE(Playing("SOUND_FX_POWER_SWITCH", 1));
}

TEST_F(GameContactTest, CandlesGoOutNearTheirFlameAndZeppelinsSwitchOnAboveThree)
{
    for (float distance : {0.06f, 0.08f}) {
        MO* candle = Element("tmo_candle", 0, kSwitchable);
        candle->VALF = 1.0f;
        Tag(candle, "Heat01", distance, 0);
        Judge(Contact(Element("tmo_ball", 13, 0), candle, 0, 0));
        EXPECT_EQ(candle->VALF, distance < 0.07f ? 0.0f : 1.0f) << distance;
    }
    const struct {
        float speed;
        float valf;
        bool steelSound;
    } hits[] = {{3.0f, 0.0f, true}, {3.5f, 1.0f, false}, {3.5f, 1.0f, false}};
    // The same zeppelin takes all three hits, and through a part of it. The third hit finds VALF
    // already 1, yet its speed above 3 still keeps the steel ball silent.
    MO* zeppelin = Element("tmo_zeppelin", 62, kSwitchable);
    MO* hull = Part(zeppelin, "hull");
    for (const auto& h : hits) {
        MO* steel = Element("tmo_ball_steel", 18, 0);
        CPhysicsContact c = Contact(steel, hull, -2.0f, 4.0f);
        c.vVelocity1 = D3DXVECTOR3(0, -h.speed, 0);
        // Silences what an earlier row started, so that the check below hears only this row's hit.
        handler->Find("SOUND_FX_BALL_STEEL")->Stop(-1);
        EXPECT_EQ(Judge(c), 1);
        EXPECT_EQ(zeppelin->VALF, h.valf) << h.speed;
        EXPECT_EQ(Playing("SOUND_FX_BALL_STEEL") || Playing("SOUND_FX_BALL_STEEL", 1), h.steelSound) << h.speed;
    }
    EXPECT_TRUE(Playing("SOUND_FX_ZEPPELIN", 0));
    EXPECT_FALSE(Playing("SOUND_FX_ZEPPELIN", 1));  // switched once: only while its VALF was 0
}

TEST_F(GameContactTest, LoudnessDecidesImpactSoundsAndWhetherTheLaterRulesRun)
{
    // The four values fit 0.8 + 0.2 * x / 32, held at 1 from 32 upwards: 2 gives 0.8 + 0.0125 =
    // 0.8125.
    EXPECT_FLOAT_EQ(CQORGame::ImpactVolumeScale(2.0f), 0.8125f);
    EXPECT_FLOAT_EQ(CQORGame::ImpactVolumeScale(32.0f), 1.0f);
    EXPECT_FLOAT_EQ(CQORGame::ImpactVolumeScale(100.0f), 1.0f);
    EXPECT_FLOAT_EQ(CQORGame::ImpactVolumeScale(0.0f), 0.8f);
    // Both speeds count. An audible hit needs a normal speed beyond a limit between -0.3 and -0.6
    // and a squared point speed above one between 0.1 and 0.5. Being audible is enough for the
    // lamp to switch, but the click and the steel ball's sound need the strong hit of the last
    // row.
    const struct {
        float normalSpeed;
        float pointSpeedSq;
        bool clicked;
        bool switched;
    } cases[] = {
        {-0.3f, 2.0f, false, false},  // soft: not audible, no later rule
        {-0.6f, 0.1f, false, false},  // the point too slow
        {-0.6f, 0.5f, false, true},   // audible, not strong: the switch without its click
        {-1.5f, 2.0f, true, true},    // strong
    };
    int voice = 0;
    for (const auto& c : cases) {
        MO* lamp = Element("tmo_pocketlamp", 74, kSwitchable);
        Tag(lamp, "Button", 0.05f, 0);
        Judge(Contact(Element("tmo_ball_steel", 18, 0), lamp, c.normalSpeed, c.pointSpeedSq));
        EXPECT_EQ(lamp->VALF, c.switched ? 1.0f : 0.0f) << c.normalSpeed << " " << c.pointSpeedSq;
        EXPECT_EQ(Playing("SOUND_FX_LAMPCLICK"), c.clicked) << c.normalSpeed;
        EXPECT_EQ(Playing("SOUND_FX_BALL_STEEL", voice), c.clicked) << c.normalSpeed;
        voice += c.clicked ? 1 : 0;
    }
}

TEST_F(GameContactTest, BellowsSpringsAndTriggersReactToWhatTouchesThem)
{
    MO* bellows = Element("tmo_wind_bellows", 59, 0);
    bellows->GOAL = 1;
    CTag* wind = Tag(bellows, "Wind01", 1, 0);
    MO* lever = Part(bellows, "tmo_wind_bellows_lever");
    lever->ROT.z = 0.4f;
    level->m_nGoalsRequired = 2;
    // The lever is touched twice, with normals that point mostly upwards, and the checks follow
    // the second touch: the bellows' goal is counted once in all.
    for (float up : {0.9f, 0.95f}) {
        CPhysicsContact c = Contact(Element("tmo_ball", 13, 0), lever, -0.6f, 0.5f);
        c.vNormal = D3DXVECTOR3(0, up, 0);
        Judge(c);
    }
    EXPECT_EQ(bellows->VALF, 1.0f);
    EXPECT_EQ(wind->connectorValue, 5.0f);
    EXPECT_EQ(lever->VALF, 0.4f);
    EXPECT_EQ(level->m_nGoalsReached, 1);
    EXPECT_FALSE(Playing("SOUND_FX_BELLOW"));  // not a strong hit

    MO* spring = Element("tmo_spring", 4, 0);
    spring->SetTimes(&App().m_dMainTime, nullptr);
    // The record is kept in a variable because the thrown ball's velocity is read back from its
    // first body afterwards.
    CPhysicsContact c = Contact(Element("tmo_ball", 13, 0), spring, -1.5f, 2.0f);
    Judge(c);
    D3DXVECTOR3 velocity(0, 0, 0);
    c.pBody1->GetLinearVel(&velocity);
    EXPECT_NEAR(velocity.y, 4.0f, 1e-5f);  // 20 x the 0.2 the ball lies above the spring
    EXPECT_EQ(spring->VALF, 1.0f);
    EXPECT_EQ(spring->m_dTimeStamp, 10.0);
    EXPECT_TRUE(Playing("SOUND_FX_SPRING"));

    for (float distance : {0.12f, 0.08f}) {
        MO* trigger = Element("tmo_trigger", 3, 0);
        Tag(trigger, "Button", distance, 0);
        Judge(Contact(Element("tmo_ball", 13, 0), trigger, -0.6f, 0.5f));
        EXPECT_EQ(trigger->VALF, distance < 0.1f ? 1.0f : 0.0f) << distance;
    }
}

TEST_F(GameContactTest, ImpactExplosivesArmAboveFourAndCutBalloonsLetThePairPass)
{
    for (float speed : {4.0f, 4.5f}) {
        MO* nitro = Element("tmo_nitro", 56, 0);
        CPhysicsContact c = Contact(Element("tmo_ball", 13, 0), Part(nitro, "bottle"), -0.6f, 0.5f);
        // The velocity runs along x while the normal is along y, so what arms the explosive is the
        // speed of the body itself and not its approach along the normal. Exactly 4 is not enough.
        c.vVelocity1 = D3DXVECTOR3(speed, 0, 0);
        EXPECT_EQ(Judge(c), 1);
        EXPECT_EQ(nitro->VALN, speed > 4.0f ? 1 : 0) << speed;
    }
    // An answer of 0 means that the pair does not collide, and it goes together with a cut balloon
    // (VALN 1). The scissors' reach ends between 0.08 and 0.09.
    const struct {
        const char* cutter;
        const char* tag;
        bool cutterFirst;
        float distance;
        float normalSpeed;
        int32_t answer;
    } cuts[] = {
        {"tmo_rope_scissors_a", "Cut01", false, 0.08f, -0.6f, 0},
        {"tmo_rope_scissors_a", "Cut01", false, 0.09f, -0.6f, 1},
        {"tmo_rope_scissors_a", "Cut01", false, 0.05f, -0.3f, 1},  // only brushing: not audible
        {"tmo_rope_crossbow_arrow", "Cut", false, 0.05f, -0.6f, 0},
        {"tmo_rope_crossbow_arrow", "Cut", true, 0.05f, 0.0f, 0},  // an arrow is always audible
    };
    for (const auto& c : cuts) {
        MO* balloon = Element("tmo_balloon", 71, 0);
        MO* cutter = Element(c.cutter, 72, 0);
        Tag(cutter, c.tag, c.distance, 0);
        // With the cutter first the point speed is 0 as well, so the last row has an arrow that
        // cuts without any speed in the record.
        const CPhysicsContact contact = c.cutterFirst ? Contact(cutter, balloon, c.normalSpeed, 0.0f)
                                                      : Contact(balloon, cutter, c.normalSpeed, 0.5f);
        EXPECT_EQ(Judge(contact), c.answer) << c.cutter << " " << c.distance;
        EXPECT_EQ(balloon->VALN, c.answer == 0 ? 1 : 0) << c.cutter << " " << c.distance;
    }
}

TEST_F(GameContactTest, AMissingSoundIsLookedUpOnceAndNeverPlayed)
{
    // These are strong hits, so each of the three contacts asks for the crate's sound. The single
    // log line shows that a failed lookup is remembered too.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Judge(Contact(Element("tmo_crate", 1, 0), Element("tmo_floor", 0, 0), -2.0f, 4.0f)), 1);
    const std::string log = Log();
    const std::string line = "Sound effect 'SOUND_FX_CRATE' is missing";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find(line, first + 1), std::string::npos);
    // A slot keeps what its first lookup found.
    EXPECT_EQ(game->CachedSound(2, "SOUND_FX_ZEPPELIN"), handler->Find("SOUND_FX_ZEPPELIN"));
    // Once a slot is filled the name no longer matters, so a slot number must be used with one
    // sound name throughout.
    EXPECT_EQ(game->CachedSound(2, "SOUND_FX_SOMETHING_ELSE"), handler->Find("SOUND_FX_ZEPPELIN"));
}

}  // namespace
