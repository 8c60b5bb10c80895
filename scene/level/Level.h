// CQORLevel: the experiment on the board. Its scene tree of placed elements, its element bar, the
// connections between elements, goals, time allowance and gravity, the level stream that labs and
// snapshots keep, and the run that a snapshot makes undoable. It reaches the game logic and the
// application only through its host (LevelHost.h).
//
// Index of the members, by the file that defines them:
//   Level.cpp            construction, destruction, Clear, NewExperiment, SelectElementsInRect
//   LevelStream.cpp      SaveToStream, Restore, LoadCurrent, SaveCurrent, NumberConnectedParts,
//                        WriteConnectionTable, ReadConnectionTable
//   LevelRun.cpp         StartStop, PrepareRun, ResetGoals, ResetEmitters, AddAffectorToCandles,
//                        HideGoalZones, HidePulsingMarkers, AddSelectionToLevel, LockPlacedElements
//   LevelBar.cpp         RebuildBar, AddToBar, ReturnConnectorsToBar, CountElements, CountInList,
//                        CountElementsExceptArrows, EqualBarEntries, RemoveBarBoard
//   LevelLinks.cpp       CreateConnector, RebuildConnectors, ResolvePlugs, FindNearestConnectionPoint,
//                        RemoveConnector, DisconnectTree, IgniteFuzeAt, IgniteFuzeNear, FindFuzeAtPoint,
//                        SelectFuzesInRect, FindConnectorAtPoint, SelectionOverlaps, FuzeBounds,
//                        FuzesInsideArea
//   LevelGoals.cpp       OnGoalReached
//   LevelBackground.cpp  SetBackground, NextBackground, RebuildAfterEdit
//   LevelEffects.cpp     CreateElementEffects, RemoveElements, RemoveElement, DiscardElement, DiscardPlug
//   LevelPhysics.cpp     CreateElementPhysics, CreatePartBodies, RemoveSubtreeBodies, FindWheelJoint
//   rules/StepUpdate.cpp UpdateElements, UpdateElementEffects, SetMarks
//   rules/GearsBeltsWind.cpp  PropagateGearSpeed, PropagateBelt
//   rules/SteamPowerLight.cpp CountSteamOutlets, PropagateSteam, PropagatePower, SteamEngineLinkage
//   rules/FireHeatBalloons.cpp IsInFrontOfFlame, IgniteElement, SpreadFire, ExplodeElement, BalloonPop
//   rules/AfterPhysics.cpp  UpdateElementsAfterPhysics, CheckGoalZones, CutFuzes, CutConnectors
//   rules/ElementKinds.cpp  the kind table through which every phase dispatches
#pragma once

#include <d3dx8math.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/NoltString.h"

class CLevelHost;
class CMemoryChunk;
class CConnector;
class CFuzeCurve;
class CFuzeHost;
class CFrustum;
class CAffectorAttract;
class CEffectCone;
class MO;
class M3DObject;
struct CTag;
namespace elementrules {
class CElementRuleState;
}

// Connector material counted by the link operations and returned to the bar.
struct CLevelLinkCounts {
    uint32_t belts = 0;
    uint32_t cables = 0;
    uint32_t ropes = 0;
};

class CQORLevel {
public:
    static constexpr int kNameSize = 128;
    // Longest experiment name: a lab entry's name field less its NUL.
    static constexpr int kMaxExperimentName = 79;
    static constexpr int kGravityTypes = 3;
    static constexpr float kGravity[kGravityTypes] = {-9.81f, -1.7f, 0.0f};
    static constexpr int32_t kNewTimeAllowance = 100;
    static constexpr int32_t kBonusPerPart = 50;
    static constexpr float kNoPoint = 99999.0f;

    explicit CQORLevel(CLevelHost* host);
    ~CQORLevel();
    CQORLevel(const CQORLevel&) = delete;
    CQORLevel& operator=(const CQORLevel&) = delete;

    // ---- Level.cpp ----
    void Clear();
    CQORLevel* NewExperiment();
    void SelectElementsInRect(MO* target, MO* mo, CFrustum* frustum);

    // ---- LevelStream.cpp ----
    // Writes the level stream into the emptied chunk; the stream length, 0 when the scene text could not
    // be packed.
    int32_t SaveToStream(CMemoryChunk* chunk);
    // Rebuilds the level from a level stream; 0 when the stream is refused (the level shown before stays
    // as it was), else the scene parser's result.
    int32_t Restore(CMemoryChunk* chunk);
    void LoadCurrent(CMemoryChunk* chunk);
    void SaveCurrent();
    static void NumberConnectedParts(MO* mo, int32_t& counter);
    // Appends the connection records of the numbered parts to out (allocated here, delete[]); the byte
    // length.
    uint32_t WriteConnectionTable(uint8_t*& out, int32_t partCount);
    // Links the points the records name; the record count, -1 when a record names a missing part or a
    // point index beyond its part's points (nothing is linked then).
    int32_t ReadConnectionTable(const uint8_t* bytes, uint32_t length);

    // ---- LevelRun.cpp ----
    void StartStop();
    void PrepareRun();
    int32_t ResetGoals();
    void ResetEmitters();
    void AddAffectorToCandles(CAffectorAttract* affector);
    void HideGoalZones();
    void HidePulsingMarkers();
    void AddSelectionToLevel();
    void LockPlacedElements();

    // ---- LevelBar.cpp ----
    void RebuildBar();
    void AddToBar(MO* templateMO);
    void ReturnConnectorsToBar(uint32_t belts, uint32_t cables, uint32_t ropes);
    uint32_t CountElements(const char* name, BYTE contains);
    uint32_t CountInList(MO* root, const char* name, BYTE contains);
    uint32_t CountElementsExceptArrows();
    static bool EqualBarEntries(MO* a, MO* b);
    void RemoveBarBoard(MO* entry);

    // ---- LevelLinks.cpp ----
    CConnector* CreateConnector(CTag* a, CTag* b, const char* shader);
    int32_t RebuildConnectors();
    void ResolvePlugs(MO* mo);
    float FindNearestConnectionPoint(MO* dragged, MO** outElement, M3DObject** outPart, CTag** outPoint,
                                     M3DObject** outOwnPart, CTag** outOwnPoint);
    CLevelLinkCounts RemoveConnector(CConnector* connector);
    CLevelLinkCounts DisconnectTree(MO* mo);
    bool IgniteFuzeAt(CFuzeCurve* curve, float t, const D3DXVECTOR3& point);
    bool IgniteFuzeNear(MO* fuze, MO* other, const D3DXVECTOR3& point);
    MO* FindFuzeAtPoint(MO* root, const D3DXVECTOR3& point);
    int32_t SelectFuzesInRect(MO* target, const D3DXVECTOR3& corner1, const D3DXVECTOR3& corner2);
    CConnector* FindConnectorAtPoint(const D3DXVECTOR3& point);
    bool SelectionOverlaps();
    static void FuzeBounds(CFuzeCurve* curve, D3DXVECTOR3* outMin, D3DXVECTOR3* outMax);
    bool FuzesInsideArea(MO* root);

    // ---- LevelGoals.cpp ----
    // which: 0 the element's event goal, 1 its target. 1 when this call counted a goal.
    uint32_t OnGoalReached(MO* element, int32_t which);

    // ---- LevelBackground.cpp ----
    void SetBackground(int32_t index);
    void NextBackground();
    int32_t RebuildAfterEdit();

    // ---- LevelEffects.cpp ----
    void CreateElementEffects(MO* root);
    void RemoveElements(MO* root);
    void RemoveElement(MO* root, MO* element);
    // Takes an MO out of the run for good (an element falling out, a charge's plug): the bodies and
    // hinges of its subtree, its connections (both ends) and attachments go at once; the MO leaves its
    // parent and is deleted at once, or when a walk over the elements runs, right after that walk.
    void DiscardElement(MO* mo);
    // Takes the plug off a power point and discards it (DiscardElement); nothing without a plug. The game
    // uses it when a cable end is taken off or abandoned.
    void DiscardPlug(CTag* point);

    // ---- LevelPhysics.cpp ----
    void CreateElementPhysics();
    void CreatePartBodies(MO* mo, bool ownPartsOnly);
    // Removes and deletes every body whose owner lies in the subtree (their hinges go with them) and
    // clears the owners' body pointers.
    void RemoveSubtreeBodies(MO* mo);
    // The hinge made for a robot's wheel at run start, null when it has none.
    void* FindWheelJoint(const MO* wheel) const;

    // ---- rules/StepUpdate.cpp ----
    void UpdateElements();
    void UpdateElementEffects();
    // filter -1: every element of the elements root; else only those whose mark equals it.
    void SetMarks(BYTE value, int32_t filter);

    // ---- rules/GearsBeltsWind.cpp ----
    void PropagateGearSpeed(MO* gear, CTag* from);
    void PropagateBelt(CTag* driving);

    // ---- rules/SteamPowerLight.cpp ----
    int32_t CountSteamOutlets(MO* element);
    void PropagateSteam(CTag* from, CTag* into);
    void PropagatePower(CTag* from, CTag* into);
    void SteamEngineLinkage(MO* engine);

    // ---- rules/FireHeatBalloons.cpp ----
    static bool IsInFrontOfFlame(const CTag* flame, const CTag* point);
    void IgniteElement(MO* element);
    // Fire at a point, set by a burning source with a heat (fuze flames call it through the fuze host).
    void SpreadFire(MO* source, const D3DXVECTOR3& point, float heat);
    // False when the element had already exploded.
    bool ExplodeElement(MO* element);
    void BalloonPop(MO* balloon);

    // ---- rules/AfterPhysics.cpp ----
    void UpdateElementsAfterPhysics();
    void CheckGoalZones(MO* element, MO* moving);
    bool CutFuzes(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
    bool CutConnectors(const D3DXVECTOR3& a, const D3DXVECTOR3& b);

    // What the element rules keep for a run (rules/ElementKinds.h).
    elementrules::CElementRuleState* GetRuleState() const { return m_pRuleState; }

    CLevelHost* GetHost() const { return m_pHost; }
    // What fuze curves made for this level's fuzes are given as their host.
    CFuzeHost* GetFuzeHost() const { return m_pFuzeHost; }

    // Fields, read and written by the game logic and by the element rules.
    CLevelHost* m_pHost;
    MO* m_pLevelRoot = nullptr;     // "level": the whole scene tree of the experiment
    MO* m_pElementsRoot = nullptr;  // "level_elements": its children are the placed elements
    MO* m_pBarRoot = nullptr;       // "level_bar": its children are the bar entries
    int32_t m_nConnectionEnds = 0;  // connected connection-point ends, two per connection
    BYTE m_bRunning = 0;
    char m_szName[kNameSize] = {};
    CMemoryChunk* m_pRunSnapshot = nullptr;
    CMemoryChunk* m_pSolutionSnapshot = nullptr;
    CMemoryChunk* m_pEditorSnapshot = nullptr;
    int32_t m_nGoalsRequired = 0;
    int32_t m_nGoalsReached = 0;
    CNoltString m_TaskText;
    double m_dTimeLeft = 0.0;
    int32_t m_nTimeAllowance = 0;
    int32_t m_nGravityType = 0;
    int32_t m_nRunGravityType = 0;
    int32_t m_nBonus = 0;
    int32_t m_nReferenceTime = 0;
    BYTE m_bSolved = 0;
    BYTE m_bSolvedBefore = 0;
    BYTE m_bStoredView = 0;
    BYTE m_bModified = 0;
    BYTE m_bNewAndUnsaved = 0;
    BYTE m_bFuzeLit = 0;

private:
    CFuzeHost* m_pFuzeHost = nullptr;                         // owned
    elementrules::CElementRuleState* m_pRuleState = nullptr;  // owned

    // LevelStream.cpp
    void StoreLinkIndices();
    std::string WriteSceneText();
    void SwapLevelRoot(MO* level, MO* game);
    void PlaceRestoredBar();
    void FinishRestore(int32_t linkEnds, const char* task, int32_t timeAllowance, int32_t gravityType);
    // LevelBar.cpp
    std::vector<MO*> RefreshBarEntries();
    void LayOutBar();
    // LevelLinks.cpp
    void CreateFuzeCurves();
    CLevelLinkCounts RemoveBarConnectors(int32_t& changes);
    void DisconnectConnectors(MO* element, CLevelLinkCounts& counts);
    // LevelRun.cpp
    void PrepareElement(MO* element);
    // LevelEffects.cpp
    void RemoveAttachments(MO* element);
    void RemoveForceFieldsOf(CEffectCone* cone);
    // LevelBackground.cpp
    void PutBackground(const char* templateName);
    // LevelGoals.cpp
    void FinishExperiment();
};
