// CQORGame: the professor's voice clips (opening, the comment rules of each event), his walk-in, talk and
// walk-out stepped by the frame, and the music themes.
#include "game/Game.h"

#include <crtrand.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "app/QORApp.h"
#include "engine/core/Format.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"

namespace {

const char* const kMenuClips = "data/sounds/menu";
const char* const kIdleClips = "data/sounds/idle";
const char* const kLevelStartClips = "data/sounds/level_start";
const char* const kRunStartClips = "data/sounds/simulation_start";
const char* const kRunStopClips = "data/sounds/simulation_stop";
const char* const kResultClips = "data/sounds/result_%02d";
const char* const kAdvancementClips = "data/sounds/advancement";
const char* const kMusicTheme = "data/music/theme%02d.ogg";

constexpr float kVoiceSeconds = 1.0f;
constexpr float kMusicSeconds = 2.0f;
constexpr int kStreamSegments = 30;
constexpr double kMenuClipPause = 20.0;
constexpr double kIdlePause = 32.0;
// With a frequency of 100 the product in IsIdle would be 0, an even number on every call, so
// values from here up are refused.
constexpr double kIdleFrequencyLimit = 99.9;
constexpr int32_t kRunStartClipCount = 8;
constexpr int32_t kRunStopClipCount = 6;
constexpr int32_t kMenuClipChoices = 10;
constexpr int32_t kMenuClipLast = 5;
constexpr double kMouthSpeed = 17.5;
constexpr int32_t kMouthFrames = 10;
constexpr double kHeadSwayPeriod = 0.75;
constexpr float kPi = 3.14159265f;

// A random angle in [lower, lower + width], from the program's 15-bit generator.
float RandomAngle(float lower, float width)
{
    return static_cast<float>(crt_rand()) * width / static_cast<float>(CRT_RAND_MAX) + lower;
}

// Cuts the fraction off. Callers take the remainder as a cheap varying pick: 12.3456 s gives
// 12345, and 12345 % 10 picks clip 5.
int64_t WholeMilliseconds(double t) { return static_cast<int64_t>(t * 1000.0); }

}  // namespace

LPDIRECTSOUND CQORGame::SoundDevice() const { return m_pApp ? m_pApp->GetSoundManager()->GetDirectSound() : nullptr; }

bool CQORGame::SpeechOn() const { return m_pApp && m_pApp->Speech != 0; }

double CQORGame::GameTime() const { return m_pApp ? m_pApp->m_dGameTime : 0.0; }

// The draw runs from 0 to 99 and equality passes, so a frequency of 30 lets 31 of the 100 values
// through and 99 lets all of them through.
bool CQORGame::CommentChance() const
{
    const int32_t frequency = m_pApp ? m_pApp->CommentFrequency : 0;
    return crt_rand() % 100 <= frequency;
}

// Opens the clip without starting it; PlayPendingVoice does that later. Clip 7 of the menu folder
// becomes "data/sounds/menu/07.ogg". The early returns leave m_nVoiceOpenResult as it was, so that
// field tells only about the last real attempt to open.
int32_t CQORGame::OpenOggFromDirByID(const char* dir, int32_t n)
{
    if (!SpeechOn())
        return -1;
    LPDIRECTSOUND device = SoundDevice();
    if (!device)
        return E_FAIL;
    // A clip that is still playing wins: opening another one here would take the stream away from
    // under it.
    if (m_VoiceStream.IsPlaying())
        return -1;
    const std::string path = FormatString("%s/%02d.ogg", dir ? dir : "", n);
    m_nVoiceOpenResult = m_VoiceStream.Open(device, 0, path.c_str(), kVoiceSeconds, kStreamSegments);
    if (m_nVoiceOpenResult != 0)
        Log(2, "Voice clip '%s' could not be opened (0x%08X)", path.c_str(), static_cast<unsigned>(m_nVoiceOpenResult));
    return m_nVoiceOpenResult;
}

// Only sets the goal of the walk and marks it as not reached. UpdateProfessor makes him visible on
// a later step, and StepProfessorTalk starts the clip once he stands in view.
void CQORGame::ShowProfessor()
{
    if (!m_pProf || !SpeechOn() || m_nVoiceOpenResult != 0 || m_VoiceStream.IsPlaying())
        return;
    m_pProf->m_vPosRelTarget.x = kProfessorInView;
    m_pProf->m_bArrived = 0;
}

// Returns 0 also when there is nothing to start, so a caller that sees another value knows that
// Play itself failed.
int32_t CQORGame::PlayPendingVoice()
{
    if (!SpeechOn() || m_VoiceStream.IsPlaying() || m_nVoiceOpenResult != 0)
        return 0;
    // SpeechOn() has already shown that m_pApp is not null.
    m_VoiceStream.SetVolume(m_pApp->SpeechVol);
    return m_VoiceStream.Play(0);
}

int32_t CQORGame::CountClips(const char* dir, const char* extension)
{
    const std::string pattern = FormatString("%s/*.%s", dir ? dir : "", extension ? extension : "");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int32_t count = 0;
    // FindFirstFileA has already delivered the first match, so it is counted before the next one
    // is asked for.
    do {
        ++count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

int32_t CQORGame::OpenAndShow(const char* dir, int32_t n)
{
    const int32_t result = OpenOggFromDirByID(dir, n);
    if (result == 0)
        ShowProfessor();
    return result;
}

// Later tests overwrite earlier ones, so the order is the priority, with explosives on top. For n
// = 12 and power = 9 the size test picks 3 or 4, then 900 / 12 = 75 turns it into 8; five
// explosives would turn that into 5.
int32_t CQORGame::LevelStartClip(int32_t n, int32_t explosives, int32_t power, int32_t balls, int32_t mechanics)
{
    int32_t clip = crt_rand() % 3;
    // The division drops the fraction: 3 of 4 gives 75 and passes, 5 of 7 gives 71 and does not.
    // Testing n first keeps a zero out of the divisor.
    if (n > 0 && mechanics * 100 / n >= 75 && mechanics >= 3)
        clip = 6;
    if (n > 10)
        clip = 3 + crt_rand() % 2;
    if (balls > 4)
        clip = 7;
    if (n > 0 && power * 100 / n >= 75 && power >= 5)
        clip = 8;
    if (explosives >= 5)
        clip = 5;
    return clip;
}

int32_t CQORGame::PlayLevelStartVoice()
{
    if (!CommentChance() || !m_pLevel)
        return 0;
    const int32_t n = (m_pLevel->m_pElementsRoot ? m_pLevel->m_pElementsRoot->GetChildCount() : 0) +
                      (m_pLevel->m_pBarRoot ? m_pLevel->m_pBarRoot->GetChildCount() : 0);
    // Levels with three elements or fewer, bars included, get no remark.
    if (n <= 3)
        return 0;
    auto count = [this](std::initializer_list<const char*> words) {
        int32_t sum = 0;
        for (const char* word : words)
            sum += static_cast<int32_t>(m_pLevel->CountElements(word, 1));
        return sum;
    };
    const int32_t explosives = count({"dynamite", "c4", "nitro", "bomb"});
    const int32_t power = count({"power"});
    const int32_t balls = count({"ball_"});
    const int32_t mechanics = count({"belt", "steam_machine", "hammer"});
    return OpenAndShow(kLevelStartClips, LevelStartClip(n, explosives, power, balls, mechanics));
}

void CQORGame::PlayResultVoice(int32_t category)
{
    if (!CommentChance())
        return;
    const std::string dir = FormatString(kResultClips, category);
    const int32_t clips = CountClips(dir.c_str(), "ogg");
    // Besides skipping an empty folder, this keeps the remainder below from dividing by zero.
    if (clips < 1)
        return;
    // The pick lies between 0 and clips - 1, so the files have to be numbered from 00 without
    // gaps. With 3 clips at 12.345 s, 12345 % 3 = 0 opens 00.ogg.
    OpenAndShow(dir.c_str(), static_cast<int32_t>(WholeMilliseconds(GameTime()) % clips));
}

// No CommentChance here: the comment frequency has no say in this clip, though switched-off speech
// or a playing clip still stops it.
void CQORGame::PlayAdvancementVoice(int32_t n) { OpenAndShow(kAdvancementClips, n); }

void CQORGame::PlayRunStartVoice()
{
    if (m_bLabGame && CommentChance())
        OpenAndShow(kRunStartClips, crt_rand() % kRunStartClipCount);
}

void CQORGame::PlayRunStopVoice(BYTE solvedBefore)
{
    if (m_bLabGame && !solvedBefore && CommentChance())
        OpenAndShow(kRunStopClips, crt_rand() % kRunStopClipCount);
}

// Menu clips play at once, without the professor walking in.
void CQORGame::UpdateMenuVoice()
{
    const double t = GameTime();
    if (!(t - m_dNextMenuClipTime > kMenuClipPause))
        return;
    // k runs from 0 to 9 and only 0 to 5 name a clip, so about four turns in ten stay silent.
    const int32_t k = static_cast<int32_t>(WholeMilliseconds(t) % kMenuClipChoices);
    if (k <= kMenuClipLast && OpenOggFromDirByID(kMenuClips, k) == 0)
        PlayPendingVoice();
    // Set after silent turns too. Moving the mark back by 0, 1 or 2 s makes the next wait 20, 19
    // or 18 s.
    m_dNextMenuClipTime = t - crt_rand() % 3;
}

bool CQORGame::IsIdle() const
{
    if (!m_bLabGame || !m_bGameMode || m_bStartScreen || (m_pLevel && m_pLevel->m_bRunning))
        return false;
    const double t = GameTime();
    const double frequency = m_pApp ? m_pApp->CommentFrequency : 0;
    if (!(t - m_dLastActivityTime > kIdlePause) || !(frequency < kIdleFrequencyLimit))
        return false;
    // The parity of this number serves as a coin toss that changes with the clock and needs no
    // random draw. At 40.00051 s and frequency 50 it is floor(2000025.5) = 2000025, which is odd,
    // so the answer is false.
    const double coin = std::floor(t * 1000.0 * (100.0 - frequency));
    return std::fmod(coin, 2.0) == 0.0;
}

void CQORGame::UpdateIdleVoice()
{
    if (IsIdle())
        OpenAndShow(kIdleClips, static_cast<int32_t>(WholeMilliseconds(GameTime()) % kMenuClipChoices));
}

void CQORGame::PlayMusicTheme(int32_t theme)
{
    const std::string path = FormatString(kMusicTheme, theme);
    const HRESULT opened = m_MusicStream.Open(SoundDevice(), 0, path.c_str(), kMusicSeconds, kStreamSegments);
    if (opened != 0)
        Log(2, "Music theme '%s' could not be opened (0x%08X)", path.c_str(), static_cast<unsigned>(opened));
    // Stored even when the open failed; the failure is only logged.
    m_nMusicTheme = theme;
}

// m_vGameA.x holds his resting place out of view. Callers must have checked m_pProf.
void CQORGame::SendProfessorHome()
{
    m_pProf->m_vPosRelTarget.x = m_pProf->m_vGameA.x;
    m_pProf->m_bArrived = 0;
}

void CQORGame::UpdateProfessor(double dt)
{
    if (!m_pProf)
        return;
    MO* body = m_pProf->GetChild(0);
    MO* head = body ? body->GetChild(0) : nullptr;
    // The exact comparison of floats works because ShowProfessor assigns this very constant. The
    // pose and spin left from the last visit are cleared so that he enters upright.
    if (m_pProf->m_vPosRelTarget.x == kProfessorInView && !m_pProf->m_bVisible) {
        m_pProf->SetVisible(1);
        m_pProf->m_vGameB = D3DXVECTOR3(0, 0, 0);
        m_pProf->ROT.x = m_pProf->ROT.y = 0;
        m_pProf->m_vAngularVelocity.x = m_pProf->m_vAngularVelocity.y = 0;
        if (head) {
            head->ROT = D3DXVECTOR3(0, 0, 0);
            head->m_vAngularVelocity = D3DXVECTOR3(0, 0, 0);
        }
    }
    // Both tests are needed: without m_bArrived he would vanish as soon as he turned for home.
    if (m_pProf->m_bArrived && m_pProf->m_vPosRelTarget.x == m_pProf->m_vGameA.x && m_pProf->m_bVisible)
        m_pProf->SetVisible(0);
    // On the start screen he can still be shown or hidden, but he neither talks nor sways.
    if (m_bStartScreen)
        return;
    if (body)
        StepProfessorTalk(body, dt);
    if (m_pProf->m_bVisible && body)
        StepProfessorSway(body, head, dt);
    // StepProfessorTalk returns early without speech and would never send him away, so that is
    // done here.
    if (!SpeechOn())
        SendProfessorHome();
}

// body->VALN tells the two silent states apart: 0 means the clip has yet to start, 1 means it was
// started, so silence then means it has ended.
void CQORGame::StepProfessorTalk(MO* body, double dt)
{
    if (!m_pProf->m_bArrived || m_pProf->POSREL.x != kProfessorInView || !SpeechOn() || m_nVoiceOpenResult != 0)
        return;
    M3DObject* mouth = body->GetO(0);
    if (!m_VoiceStream.IsPlaying()) {
        if (body->VALN == 0) {
            // VALN is still 0 when starting fails, so the next visit tries its clip afresh.
            if (PlayPendingVoice() != 0) {
                SendProfessorHome();
                return;
            }
            body->VALN = 1;
            if (mouth) {
                mouth->m_nFrameA = 0;
                mouth->m_nFrameB = 1;
            }
            // The second argument is a width, not an upper bound: this goal lies between -22.5 and
            // -11.25 degrees. StepProfessorSway turns the body towards it.
            m_pProf->m_vGameB.x = RandomAngle(-kPi / 8, kPi / 16);
            m_pProf->m_vGameB.y = RandomAngle(-kPi / 16 - kPi / 20, kPi / 16);
            body->ROT.x = body->ROT.y = 0;
            body->m_vAngularVelocity.x = body->m_vAngularVelocity.y = 0;
        } else {
            // The clip has played to its end: he walks home.
            SendProfessorHome();
            body->VALN = 0;
        }
        return;
    }
    if (!mouth)
        return;
    // At 17.5 per second a mouth shape lasts about 57 ms; with dt = 0.016 the blend grows by 0.28
    // and reaches 1 on the fourth step.
    mouth->m_fFrameBlend += static_cast<float>(kMouthSpeed * dt);
    if (mouth->m_fFrameBlend >= 1.0f) {
        mouth->m_fFrameBlend = 0.0f;
        // The shape just reached becomes the start of the next blend, so the mouth does not jump.
        mouth->m_nFrameA = mouth->m_nFrameB;
        mouth->m_nFrameB = crt_rand() % kMouthFrames;
    }
}

void CQORGame::StepProfessorSway(MO* body, MO* head, double dt)
{
    const float step = static_cast<float>(dt);
    const double t = GameTime();
    D3DXVECTOR3& spin = body->m_vAngularVelocity;
    // The wanted spin equals the angle still to go, so the turn slows down near its goal. With 0.3
    // rad to go, no spin yet and a step of 0.02 s, the spin grows by 0.3 * 5 * 0.02 = 0.03.
    spin.x += ((m_pProf->m_vGameB.x - body->ROT.x) - spin.x) * 5.0f * step;
    spin.y += ((m_pProf->m_vGameB.y - body->ROT.y) - spin.y) * 3.0f * step;
    // Computed afresh from the clock instead of added up, so the body cannot drift; y stays
    // between -0.045 and 0.005.
    body->POSREL =
        D3DXVECTOR3(static_cast<float>(std::sin(3.0 * t) * 0.01), static_cast<float>(std::sin(4.0 * t) * 0.025 - 0.02),
                    static_cast<float>(std::sin(3.5 * t) * 0.01));
    if (!head)
        return;
    if (M3DObject* mouth = body->GetO(0)) {
        for (int i = 0; i < 2; ++i) {
            M3DObject* eye = head->GetO(i);
            CTag* tag = mouth->GetTag(i);
            // Subtracting the mouth's world position leaves an offset, which keeps the eyes on the
            // tags of the animated mouth mesh.
            if (eye && tag)
                eye->POSREL = tag->position - mouth->m_vWorldPos;
        }
    }
    // The head gets a new goal after more than 0.75 s; the time of the last change is kept on the
    // body.
    if (t - body->m_dTimeStamp > kHeadSwayPeriod) {
        body->m_dTimeStamp = t;
        head->m_vGameB.y = RandomAngle(-kPi / 8, kPi / 8);
        head->m_vGameB.x = RandomAngle(-kPi / 4, kPi / 4);
    }
    D3DXVECTOR3& turn = head->m_vAngularVelocity;
    turn.x += ((head->m_vGameB.x - head->ROT.x) - turn.x) * 10.0f * step;
    turn.y += ((head->m_vGameB.y - head->ROT.y) - turn.y) * 10.0f * step;
}
