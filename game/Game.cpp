// CQORGame: fields, construction, destruction and the one-time set-up Init.
#include "game/Game.h"

#include "engine/core/VectorMath.h"

#include <crtrand.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/QORApp.h"
#include "engine/core/Vec3Array.h"
#include "engine/frame/Proto.h"
#include "game/FlipCounter.h"
#include "game/HoverHint.h"
#include "game/MessageList.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMScripter.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"
#include "scene/physics/ClothList.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/PhysicsWorld.h"
#include "scene/physics/Rope.h"

namespace {

const char* const kStringTablePath = "scripts/strings/main.txt";
const char* const kElementsPath = "scripts/elements/elements.fsc";
// The calm wall paper: parts, ropes and fuzes read well against it.
const int32_t kFirstBackground = 3;
const char* const kMenuPipesPath = "scripts/elements/menu_pipes.fsc";
const char* const kLabDirectory = "data/labs/";
const char* const kLabExtension = ".kvl";
const char* const kTraineeStatus = "certificate_status_trainee";
const float kStartGravity = -9.81f;
// The opposite signs turn the two gears against each other, the second at half the rate of the
// first.
const float kGearSpeeds[2] = {2.0f, -1.0f};
const float kElementCountVelocity = 10.0f;

// The connection kinds of tags, in the order a tag name is matched against them: the first name that
// occurs in the tag's name gives its type, so "FireRope" is a fire tag.
struct TagTypeRow {
    const char* name;
    // Negative codes become the high byte values when they are registered: -1 is 255, -2 is 254
    // and -3 is 253, the numbers ConnectorCode uses for belt, power cable and rope.
    signed char code;
};
const TagTypeRow kTagTypes[] = {
    {"Pipe", 1},  {"Gear", 5},   {"Mechanic", 10}, {"Magnetic", 11}, {"Fire", -3}, {"Power", -2},
    {"Rope", -3}, {"Wheel", -1}, {"Light", 2},     {"Heat", 3},      {"Wind", 4},  {"Force", 12},
};

// One flip counter to build. The pointers to members name the slot that receives the counter and
// the board that carries it, so one constant table serves whichever game object runs
// CreateFlipCounters.
struct CounterRow {
    CFlipCounter* CQORGame::*counter;
    MO* CQORGame::*carrier;
    int32_t digits;
    float spacing;
    float speed;
    BYTE countingUp;
    const char* script;
};
const char* const kDigitsSmall = "scripts/elements/FlipCounterNumber_small.fsc";
const char* const kDigitsRight = "scripts/elements/FlipCounterNumber_r.fsc";
const char* const kDigits = "scripts/elements/FlipCounterNumber.fsc";
// Digit i is shifted by i x spacing, so six digits at 0.125 lie at offsets 0 to 0.625. At speed 20
// a flip of almost pi radians takes about 0.16 to 0.18 seconds, at speed 10 twice that.
const CounterRow kCounters[] = {
    {&CQORGame::m_pHighscoreCounter, &CQORGame::m_pHighscoreBoard, 6, 0.125f, 10.0f, 1, kDigitsSmall},
    {&CQORGame::m_pLevelTimeCounter, &CQORGame::m_pScoreLevelBoard, 4, 0.25f, 10.0f, 0, kDigitsRight},
    {&CQORGame::m_pBonusCounter, &CQORGame::m_pScoreBonusBoard, 4, 0.25f, 10.0f, 0, kDigitsRight},
    {&CQORGame::m_pScoreCounter, &CQORGame::m_pScoreBoard, 6, 0.25f, 10.0f, 1, kDigits},
    {&CQORGame::m_pElementCounter, &CQORGame::m_pElementCountBoard, 2, 0.25f, 20.0f, 0, kDigitsRight},
};

template <class T>
void DeleteOwned(T*& pointer)
{
    delete pointer;
    pointer = nullptr;
}

}  // namespace

// Builds what needs neither renderer nor scene and leaves the pointers to scene objects null until
// Init looks them up. The message list and the connector list also start null, so code that runs
// early has to test them. A null app is accepted: logs are then null and the clip time starts at
// 0.
CQORGame::CQORGame(CQORApp* app)
    : m_pApp(app), m_fGravity(kStartGravity), m_vPickRayOrigin(0, 0, 0), m_vPickRayDir(0, 0, 0), m_fHammerReach(0),
      m_pCursor(nullptr), m_nLastCursorX(0), m_nLastCursorY(0), m_dLastCursorMoveTime(0), m_dLastActionTime(0),
      m_pSelection(nullptr), m_pHoveredElement(nullptr), m_pHoveredMO(nullptr), m_pContextElement(nullptr),
      m_pHeldElement(nullptr), m_abButtonDown{}, m_OwnerUser{}, m_OwnerLab{}, m_pLevel(nullptr), m_pHoverHint(nullptr),
      m_pGameRoot(nullptr), m_pMenuRoot(nullptr), m_pElementBars(nullptr), m_pButtonBoard(nullptr),
      m_pBarsOscillator(nullptr), m_pBarsPult(nullptr), m_pBarsSignal(nullptr), m_pBarsPlankBottom(nullptr),
      m_pLevelBarPlank(nullptr), m_pBarsTabs(nullptr), m_pContextMenu(nullptr), m_pDummyBorders(nullptr),
      m_pPowerPlugTemplate(nullptr), m_pCableElement(nullptr), m_pDragOrigin(nullptr), m_pDragBarEntry(nullptr),
      m_pBeltFlag(nullptr), m_pSwitchEditorGame(nullptr), m_pScrollUp(nullptr), m_pScrollDown(nullptr),
      m_pHighscoreBoard(nullptr), m_pScoreLevelBoard(nullptr), m_pScoreBonusBoard(nullptr), m_pScoreBoard(nullptr),
      m_pElementCountBoard(nullptr), m_pProf(nullptr), m_pCertificate(nullptr), m_pLevelBarBoard(nullptr),
      m_pElementSymbol(nullptr), m_pPickedObject(nullptr), m_nReleaseX(0), m_nReleaseY(0), m_nRectStartX(0),
      m_nRectStartY(0), m_bRectSelect(0), m_nKeyLatch(0), m_pLab(nullptr), m_bPlacementHitLast(0), m_bPlacementHit(0),
      m_bNewGame(0), m_nOpenDialog(0), m_pMessageList(nullptr), m_pConnectorList(nullptr), m_pConnection(nullptr),
      m_pCameraLookAt(nullptr), m_nCameraState(0), m_bGameMode(0), m_bLabGame(1), m_pMatSelectionValid(nullptr),
      m_pMatSelectionInvalid(nullptr), m_pMatSelection(nullptr), m_pMatSelectedElement(nullptr), m_bDummyFromBar(0),
      m_pFuzeBeingLaid(nullptr), m_pWallBeingStretched(nullptr), m_nScore(0), m_pClothList(nullptr), m_nZoneHandle(0),
      m_vZoneStartScale(0, 0, 0), m_nWallEnd(0), m_nLinkMode(nullptr), m_pPhysicsWorld(nullptr), m_vPickUpPos(0, 0, 0),
      m_pTargetLine(nullptr), m_pMatTargetLine(nullptr), m_pLightningPoints(nullptr), m_pMatFuze(nullptr),
      m_pMatSymbolGoal(nullptr), m_pMatSymbolUnlock(nullptr), m_pMatSymbolStretch1(nullptr),
      m_pMatSymbolStretch2(nullptr), m_pMatLightning(nullptr), m_bZoomToggle(0), m_dLastActivityTime(0),
      m_dNextMenuClipTime(0), m_bStartScreen(1), m_nPendingAction(0), m_nInputMode(0), m_pPendingExperiment(nullptr),
      m_nLevelID(0), m_nVoiceOpenResult(0), m_vRectEnd(0, 0, 0), m_vRectStart(0, 0, 0), m_bSkipLevelIntro(0),
      m_bCableStartEnd(0), m_pExperimentToDelete(nullptr), m_pHighscoreCounter(nullptr), m_pScoreCounter(nullptr),
      m_pLevelTimeCounter(nullptr), m_pBonusCounter(nullptr), m_pElementCounter(nullptr), m_bFileDialogImport(0),
      m_pHoveredConnector(nullptr), m_pContextConnector(nullptr), m_szCertificateStatus{}, m_nElementCount(0),
      m_nHoverCountUsed(0), m_nHoverCountMax(0), m_pExperimentToRename(nullptr), m_nMusicTheme(-1), m_abKeyLatch{},
      m_fEyeZ(-12.8f), m_nSelectedTab(-1), m_bModifiedBeforeTest(0), m_pNumberSmall(nullptr), m_LevelHost(this),
      m_bInitialised(false), m_apSounds{}, m_abSoundLooked{}
{
    // The physics callback is a static function without a game argument, so it finds its game
    // through this pointer.
    s_pContactGame = this;
    // Seeds the generator that the flip counters draw their speed differences from; it has to come
    // before Init creates them.
    crt_srand(static_cast<unsigned int>(std::time(nullptr)));
    m_pLevel = new CQORLevel(&m_LevelHost);
    m_pLab = new CLab();
    m_pLab->SetLog(app ? app->GetLog() : nullptr);
    m_OwnerUser.Set(kDefaultUserName, kProgramVersion, kLabFormat);
    m_pClothList = new CClothList();
    m_pPhysicsWorld = new CPhysicsWorld(app ? app->GetLog() : nullptr);
    m_pPhysicsWorld->SetContactCallback(&CQORGame::OnContact);
    m_pTargetLine = new CVec3Array();
    // The target line starts as two points, the origin and one unit to the left.
    m_pTargetLine->Add(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    m_pTargetLine->Add(D3DXVECTOR3(-1.0f, 0.0f, 0.0f));
    m_pLightningPoints = new CVec3Array();
    m_pHoverHint = new CHoverHint(&m_StringTable);
    m_dNextMenuClipTime = app ? app->m_dGameTime : 0.0;
    std::snprintf(m_szCertificateStatus, sizeof m_szCertificateStatus, "%s", kTraineeStatus);
}

// The level goes first: its elements hold connectors, cloths and bodies of the lists deleted after it.
CQORGame::~CQORGame()
{
    // A game constructed later may have taken the callback over; its registration must survive the
    // end of this one.
    if (s_pContactGame == this)
        s_pContactGame = nullptr;
    // The elements' effects own what the scene does not (the candles' heat cones, the lamps' light cones):
    // the board is cleared while the level and its host are whole.
    if (m_pLevel)
        m_pLevel->Clear();
    DeleteOwned(m_pLevel);
    DeleteOwned(m_pLab);
    DeleteOwned(m_pMessageList);
    DeleteOwned(m_pConnectorList);
    DeleteOwned(m_pClothList);
    DeleteOwned(m_pPhysicsWorld);
    DeleteOwned(m_pTargetLine);
    DeleteOwned(m_pLightningPoints);
    DeleteOwned(m_pHoverHint);
    DeleteOwned(m_pHighscoreCounter);
    DeleteOwned(m_pScoreCounter);
    DeleteOwned(m_pLevelTimeCounter);
    DeleteOwned(m_pBonusCounter);
    DeleteOwned(m_pElementCounter);
    m_VoiceStream.Close();
    m_MusicStream.Close();
}

// Null without an application as well as without a scene manager, so a result that is not null
// also proves that m_pApp can be used.
M3DOManager* CQORGame::Manager() const { return m_pApp ? m_pApp->m_pM3DOManager : nullptr; }

// Without an application this is an empty string rather than null, because Init passes the key to
// strlen.
const char* CQORGame::GetLoaderKey() const { return m_pApp ? m_pApp->GetLoaderKey() : ""; }

void CQORGame::Log(int level, const char* format, ...) const
{
    CProto* log = m_pApp ? m_pApp->GetLog() : nullptr;
    if (!log)
        return;
    va_list args;
    va_start(args, format);
    log->LogV(level, format, args);
    va_end(args);
}

void CQORGame::ShowMessage(const char* text, BYTE noDuplicate)
{
    if (m_pMessageList)
        m_pMessageList->Add(text, noDuplicate);
}

const char* CQORGame::Text(const char* key) const
{
    // A key the table lacks comes back as its own text, so a missing translation shows on the
    // screen instead of giving the caller a null.
    const char* text = m_StringTable.Lookup(key);
    return text ? text : key;
}

// The order of the steps matters. The element script comes before the lookup of named objects, and
// the lookup before the steps that use its results: the start screen needs m_pMenuRoot, the
// counters need their boards and the first wall needs m_pGameRoot. Without an application or a
// manager nothing happens and IsInitialised stays false.
void CQORGame::Init()
{
    M3DOManager* manager = Manager();
    if (!m_pApp || !manager)
        return;
    m_pApp->SkipFrameTime();
    m_StringTable.Load(kStringTablePath);
    RegisterTagTypes();
    const char* key = GetLoaderKey();
    if (manager->GetScripter()->LoadFile(nullptr, kElementsPath, key, static_cast<int>(std::strlen(key))) == 0) {
        Log(4, "\tElement script '%s' cannot be loaded", kElementsPath);
        // This only queues the quit message; the message loop still has to fetch it. Until then
        // the game exists half set up, which callers can tell from IsInitialised.
        PostQuitMessage(kExitElementsMissing);
        return;
    }
    FindNamedObjects();
    LoadStartScreenScript();
    m_pLab->SetDirectory(kLabDirectory);
    m_pLab->SetExtension(kLabExtension);
    manager->GetSceneWorld()->Refresh(nullptr);
    manager->GetSceneWorld()->GetObjectList()->SetShadowDirty(1);
    SetUpHammer();
    CreateFlipCounters();
    PutFirstBackground();
    SetUserName(m_pApp->UserName);
    // The wait for the first menu clip counts from here, so the time spent loading is not taken
    // from it.
    m_dNextMenuClipTime = m_pApp->m_dGameTime;
    m_bInitialised = true;
}

// Every board stands before a wall. An experiment's stream does not carry its background, so the first
// wall goes up here and stays until the editor puts up another; without one, nothing would cover the
// picture of the frame before.
void CQORGame::PutFirstBackground()
{
    MO* root = m_pGameRoot ? m_pGameRoot->FindByName("mo_background", 0) : nullptr;
    if (!root || root->GetChildCount() > 0 || !m_pLevel)
        return;
    // The flag is kept across the call, so that putting up this wall never makes an untouched
    // level count as modified.
    const int32_t modified = m_pLevel->m_bModified;
    m_pLevel->SetBackground(kFirstBackground);
    m_pLevel->m_bModified = modified;
}

// Both worlds share the manager's one list, so every type is registered once.
void CQORGame::RegisterTagTypes()
{
    M3DOMTagTypeList* types = Manager() ? Manager()->GetTagTypes() : nullptr;
    if (!types)
        return;
    // The cast keeps the low eight bits of the signed code, so Power's -2 is stored as 254. The
    // table is added in its own order, on which the matching of names depends.
    for (const TagTypeRow& row : kTagTypes)
        types->Add(row.name, static_cast<BYTE>(row.code), 0);
}

// Child i of n sits at angle i x 2 pi / n, clockwise from straight above the centre, at the menu's VALF.
void CQORGame::LayOutContextMenu(MO* menu)
{
    if (!menu)
        return;
    const int n = menu->GetChildCount();
    for (int i = 0; i < n; ++i) {
        MO* child = menu->GetChild(i);
        // With four children and a VALF of 0.5, child 0 lands at (0, 0.5), child 1 at (0.5, 0),
        // child 2 at (0, -0.5) and child 3 at (-0.5, 0). An empty menu skips the loop, so n is not
        // 0 in the division.
        const float angle = static_cast<float>(i) * kTwoPi / static_cast<float>(n);
        child->POSREL.x = std::sin(angle) * menu->VALF;
        child->POSREL.y = std::cos(angle) * menu->VALF;
    }
    menu->SetVisible(0);
}

void CQORGame::LoadStartScreenScript()
{
    if (!m_pMenuRoot)
        return;
    // The manager is used untested here: Init has already returned if there is none. The script's
    // objects go below the menu root, which is why the gears can be searched for there only after
    // this call.
    Manager()->GetScripter()->LoadFile(m_pMenuRoot, kMenuPipesPath, nullptr, 0);
    MO* gears = m_pMenuRoot->FindByName("mo_startmenu_gears", 0);
    if (!gears) {
        Log(3, "\tScene object 'mo_startmenu_gears' is missing");
        return;
    }
    for (int i = 0; i < 2; ++i) {
        MO* gear = gears->GetChild(i);
        if (gear)
            gear->m_vAngularVelocity.z = kGearSpeeds[i];
        else
            Log(3, "\tScene object 'mo_startmenu_gears' lacks its child %d", i);
    }
}

// Measures the hammer once, on its template, as the distance between the two tags of its head. If
// the template or a tag is missing, m_fHammerReach keeps the 0 from the constructor and the game
// goes on.
void CQORGame::SetUpHammer()
{
    MO* hammer = Manager() ? Manager()->GetTemplateWorld()->FindMO("tmo_hammer") : nullptr;
    MO* head = hammer ? hammer->FindByName("tmo_hammer_hammer", 0) : nullptr;
    CTag* mechanic = head ? head->FindTagByName("Mechanic02") : nullptr;
    CTag* nail = head ? head->FindTagByName("Nail") : nullptr;
    if (!mechanic || !nail) {
        Log(3, "\tTemplate 'tmo_hammer' lacks 'tmo_hammer_hammer' with the tags 'Mechanic02' and 'Nail'");
        return;
    }
    m_fHammerReach = vec3::Distance(mechanic->position, nail->position);
}

void CQORGame::CreateFlipCounters()
{
    for (const CounterRow& row : kCounters) {
        DeleteOwned(this->*row.counter);
        // A counter is created even for a missing board. It then has no digits and its updates do
        // nothing, so the pointers can be used without asking whether the board was found.
        this->*row.counter = new CFlipCounter(Manager(), this->*row.carrier, row.digits, row.spacing, row.speed,
                                              row.countingUp, row.script);
        // A missing board is left out of this message, as its zero digits say nothing about the
        // script. A shortfall on an existing board means that a load did not add exactly one
        // child.
        if (this->*row.carrier && (this->*row.counter)->GetDigitCount() != row.digits)
            Log(3, "\tDigit script '%s' gave %d of %d digits", row.script, (this->*row.counter)->GetDigitCount(),
                row.digits);
    }
    if (m_pElementCountBoard)
        m_pElementCountBoard->VELOCITY = kElementCountVelocity;
}

// A null name is stored as an empty one. Version and format are written again with it, so the
// owner block stays complete whichever name it gets.
void CQORGame::SetUserName(const char* name) { m_OwnerUser.Set(name ? name : "", kProgramVersion, kLabFormat); }

// The first two tags of the element's own 3D objects, in list order.
static int FirstTags(MO* element, CTag* tags[2])
{
    int found = 0;
    // Both tags may come from one object or from two: with one tag on the first object and three
    // on the second, the result is that one and the first of the three. The return value is 0 to
    // 2, and entries beyond it keep what the caller put there.
    for (int i = 0; found < 2 && element->GetO(i); ++i) {
        M3DObject* o = element->GetO(i);
        for (int t = 0; found < 2 && t < o->GetTagCount(); ++t)
            tags[found++] = o->GetTag(t);
    }
    return found;
}

// Turns the two tags into power tags and joins them with a connector of length 1. The tag type is
// looked up by name, so RegisterTagTypes must have run. Null means that a requirement was not met
// or that the list gave no connector.
CConnector* CQORGame::CreatePowerCable(MO* element)
{
    CTag* tags[2] = {nullptr, nullptr};
    M3DOMTagType* power = Manager() ? Manager()->GetTagTypes()->FindInName("Power") : nullptr;
    // FirstTags stands last because it reads the element, which the earlier tests have shown not
    // to be null.
    if (!element || !m_pConnectorList || !power || FirstTags(element, tags) < 2) {
        Log(3, "\tA power cable needs an element with two tags and the tag type 'Power'");
        return nullptr;
    }
    tags[0]->type = power;
    tags[1]->type = power;
    // m_pApp needs no test here: the power type was found through Manager(), which gives null
    // without an application.
    CConnector* cable = m_pConnectorList->Add(tags[0], tags[1], m_pApp->m_ShaderLoader.FindShader("power_cable"));
    if (cable && cable->m_pCable)
        cable->m_pCable->SetLength(1.0f);
    return cable;
}
