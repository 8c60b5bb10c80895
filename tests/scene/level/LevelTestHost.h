// A host for the level in tests and fuzz targets: the objects a host owns are plain members or given
// pointers, and the game logic's services record what they were asked. The physics set-up does what the
// game's does for a board whose elements have no bodies: gravity, and one physics rope per rope.
#pragma once

#include <string>
#include <vector>

#include "engine/script/Lab.h"
#include "engine/script/Scrambler.h"
#include "engine/script/StringTable.h"
#include "scene/level/Level.h"
#include "scene/level/LevelHost.h"
#include "scene/objects/M3DOMParticleList.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/physics/ConnectorList.h"
#include "scene/physics/PhysicsRope.h"
#include "scene/physics/PhysicsWorld.h"

// Plays the game's part for a CQORLevel under test: the level asks it for objects, run state and
// services, and the test presets the answers and reads back what was asked. Getters return plain
// members or pointers that the test fills in, so a null pointer means that object is absent.
// Several services only store their argument, count the call or do nothing. BuildPhysicsWorld does
// real work, and it needs level, physics and connectors to be set before a run is prepared. The
// effect calls all end in Entry, which adds to the particle list of the manager given at
// construction.
class LevelTestHost : public CLevelHost {
public:
    // The manager is kept as a bare pointer and not owned. It must outlive the host and be
    // non-null before an effect is asked for, since Entry dereferences it.
    explicit LevelTestHost(M3DOManager* manager) : m_pManager(manager) {}

    M3DOManager* GetManager() override { return m_pManager; }
    // The three clocks are handed out as addresses, so a test that writes stepTime, totalTime or
    // gameTime changes what the level reads next without a setter call.
    double* GetStepTime() override { return &stepTime; }
    double* GetTotalTime() override { return &totalTime; }
    double* GetGameTime() override { return &gameTime; }
    CCamera* GetCamera() override { return nullptr; }
    CSoundFXHandler* GetSoundFXHandler() override { return nullptr; }
    void SkipFrameTime() override { ++frameTimeSkips; }
    void ShowLevelDone(const char* toggleText, const char* text) override
    {
        // Both texts go into one entry joined by a bar, so "a" and "b" are recorded as "a|b".
        // Neither may be null, because std::string is built from them.
        levelDone.push_back(std::string(toggleText) + "|" + text);
    }

    CStringTable* GetStringTable() override { return &strings; }
    CLab* GetLab() override { return &lab; }
    CScrambler* GetScrambler() override { return &scrambler; }
    CConnectorList* GetConnectorList() override { return connectors; }
    CClothList* GetClothList() override { return cloths; }
    CPhysicsWorld* GetPhysicsWorld() override { return physics; }
    CVec3Array* GetArcPoints() override { return nullptr; }
    uint32_t AddMessage(const char* text, BYTE) override
    {
        messages.push_back(text);
        return 1;
    }

    MO* GetGameMO() override { return gameMO; }
    MO* GetElementBarsMO() override { return elementBars; }
    M3DObject* GetBarBoard() override { return barBoard; }
    CShader* GetFuzeShader() override { return nullptr; }
    MO* GetSelection() override { return selection; }

    BYTE IsGameMode() override { return gameMode; }
    BYTE IsGameInProgress() override { return gameInProgress; }
    MO* GetDragSourceRoot() override { return dragSource; }
    void SetDragSourceRoot(MO* root) override { dragSource = root; }
    void SetTargetChoiceElement(MO* element) override { targetChoice = element; }
    void SetDragState(int32_t state) override { dragState = state; }
    void SetLevelStartTime(double time) override { levelStartTime = time; }
    void SetPlacedPartsCount(int32_t count) override { placedParts = count; }
    uint32_t GetRunningScore() override { return runningScore; }
    void SetRunningScore(uint32_t score) override { runningScore = score; }
    float GetHammerReach() override { return 0.0f; }

    void BuildPhysicsWorld() override
    {
        // Counted before the null checks, so the count shows that the level asked even when there
        // is nothing to build.
        ++physicsBuilds;
        if (!level)
            return;
        // Done before the physics check, so a level without a physics world still gets its run
        // gravity type.
        level->m_nRunGravityType = level->m_nGravityType;
        if (!physics)
            return;
        // Clearing comes first so that a second run does not pile its ropes on those of the run
        // before.
        physics->Clear();
        // The gravity type indexes the table directly and must therefore be a valid entry of
        // kGravity.
        physics->SetGravity(CQORLevel::kGravity[level->m_nGravityType]);
        // The null test sits in the loop condition: without a connector list the world still gets
        // its gravity, just no ropes.
        for (int32_t i = 0; connectors && i < connectors->GetCount(); ++i) {
            CConnector* c = connectors->GetAt(i);
            // Both tags are needed because their positions are read below. The code test leaves
            // out cables and belts, which get nothing built here.
            if (c->m_pTagA && c->m_pTagB && c->Code() == CConnector::kRope && c->m_pPhysicsRope)
                c->m_pPhysicsRope->Build(physics->GetODEWorld(), c->m_pTagB->position, c->m_pTagA->position, nullptr,
                                         nullptr, kRopeJoints);
        }
    }
    uint32_t SaveEditorLab() override
    {
        ++editorLabSaves;
        return editorLabResult;
    }
    int32_t SaveGameLab() override
    {
        ++gameLabSaves;
        return gameLabResult;
    }
    void PlayResultVoice(int32_t clip) override { voices.push_back(clip); }
    // Does nothing, so the selection member keeps the value the test gave it.
    void ReleaseSelection() override {}
    void SwitchElementOnOff(MO*) override {}
    void UpdateRobot(MO*) override {}
    void UpdateDirectionalForce(MO*) override {}
    void UpdateGravitySwitch(MO*, int32_t) override {}
    void UpdatePocketLamp(MO*) override {}
    void BuildLightningArc(float, const D3DXVECTOR3&, CVec3Array*) override {}

    M3DOMParticleEntry* CreateFuzeSparks(const D3DXVECTOR3&) override { return Entry(); }
    M3DOMParticleEntry* CreateCandleFlame(CTag*, BYTE) override { return Entry(); }
    M3DOMParticleEntry* CreateRocketExplosion(CTag*) override { return Entry(); }
    M3DOMParticleEntry* CreateRocketExhaust(CTag*) override { return Entry(); }
    M3DOMParticleEntry* AttachFuzeSparks(CTag*) override { return Entry(); }
    M3DOMParticleEntry* CreateSteamJet(MO*, const D3DXVECTOR3&, const D3DXVECTOR3&, uint32_t) override
    {
        return Entry();
    }
    M3DOMParticleEntry* CreateGasStream(CTag*) override { return Entry(); }
    M3DOMParticleEntry* CreateFlame(CTag*) override { return Entry(); }
    M3DOMParticleEntry* CreateExplosion(CTag*) override { return Entry(); }
    M3DOMParticleEntry* CreateWindEffect(CTag*) override { return Entry(); }
    M3DOMParticleEntry* CreateBalloonBurst(CTag*) override { return Entry(); }
    M3DOMParticleEntry* CreateBrickBurst(MO*) override { return Entry(); }
    M3DOMParticleEntry* CreateCannonSmoke(CTag*) override { return Entry(); }
    M3DOMParticleEntry* CreateContactSparks(CTag*) override { return Entry(); }

    static constexpr uint32_t kRopeJoints = 5;

    // The objects and fields of the host, set by the test.
    M3DOManager* m_pManager;
    CQORLevel* level = nullptr;
    CConnectorList* connectors = nullptr;
    CPhysicsWorld* physics = nullptr;
    CClothList* cloths = nullptr;
    CStringTable strings;
    CLab lab;
    CScrambler scrambler;
    MO* gameMO = nullptr;
    MO* elementBars = nullptr;
    M3DObject* barBoard = nullptr;
    MO* selection = nullptr;
    MO* dragSource = nullptr;
    MO* targetChoice = nullptr;
    BYTE gameMode = 0;
    BYTE gameInProgress = 0;
    // Starts at -1, as placedParts does, so that a test can tell a value of 0 that was set from
    // one never set.
    int32_t dragState = -1;
    double levelStartTime = -1.0;
    int32_t placedParts = -1;
    uint32_t runningScore = 0;
    uint32_t editorLabResult = 100;
    int32_t gameLabResult = 100;
    double stepTime = 0.01;
    double totalTime = 0.0;
    // Differs from totalTime at the start, so a rule that reads the wrong clock gets a visibly
    // different number.
    double gameTime = 12.5;

    // What the services were asked.
    int frameTimeSkips = 0;
    int physicsBuilds = 0;
    int editorLabSaves = 0;
    int gameLabSaves = 0;
    std::vector<std::string> messages;
    std::vector<std::string> levelDone;
    std::vector<int32_t> voices;

private:
    // Returns an entry that really sits in the manager's list, so the level can hold it as it
    // would an effect of the game. The type is the same for all effects, so tests cannot tell them
    // apart by it.
    M3DOMParticleEntry* Entry() { return m_pManager->GetParticleList()->Add(M3DOMParticleList::kTypeBox, nullptr, 0); }
};
