// CLevelHost: everything the level uses of the game logic and of the application, as one abstract
// class. The game logic implements it (the level lies below the game and the application and includes
// neither); tests implement it with a small fixture host. A host may return null for an object it does
// not have (no sound handler, no physics world, no connector list): the level checks every pointer.
#pragma once

#include <d3dx8math.h>
#include <windows.h>

#include <cstdint>

class MO;
class M3DObject;
class M3DOManager;
class CLab;
class CStringTable;
class CScrambler;
class CSoundFXHandler;
class CShader;
class CVec3Array;
class CCamera;
class CConnectorList;
class CClothList;
class CPhysicsWorld;
struct CTag;
struct M3DOMParticleEntry;

class CLevelHost {
public:
    virtual ~CLevelHost() = default;

    // ---- Application ----
    // The scene object manager: tag types, scene world, template world, scripter, particle list.
    virtual M3DOManager* GetManager() = 0;
    // Addresses of the application's clocks (seconds): the current fixed step (0.01, 0 while paused),
    // the sum of the steps since the run started, and the game time that every step advances.
    virtual double* GetStepTime() = 0;
    virtual double* GetTotalTime() = 0;
    virtual double* GetGameTime() = 0;
    // The application's one camera (fuze curves are drawn facing it).
    virtual CCamera* GetCamera() = 0;
    // The sound-effect handler through which rules play sounds and the level stops them all.
    virtual CSoundFXHandler* GetSoundFXHandler() = 0;
    // The next frame runs with elapsed time 0 (a rebuild takes long).
    virtual void SkipFrameTime() = 0;
    // Shows the level-done dialog: its toggle button gets toggleText, its text field text, and its first
    // child the focus.
    virtual void ShowLevelDone(const char* toggleText, const char* text) = 0;

    // ---- Objects the game logic owns ----
    virtual CStringTable* GetStringTable() = 0;
    virtual CLab* GetLab() = 0;
    // The scrambler with which every memory chunk of the level is made.
    virtual CScrambler* GetScrambler() = 0;
    virtual CConnectorList* GetConnectorList() = 0;
    virtual CClothList* GetClothList() = 0;
    virtual CPhysicsWorld* GetPhysicsWorld() = 0;
    // The point array the lightning arcs are built into.
    virtual CVec3Array* GetArcPoints() = 0;
    // Appends a text to the message line; with noRepeat a text equal to the newest one is not added
    // (result 0). Returns nonzero when a message was added.
    virtual uint32_t AddMessage(const char* text, BYTE noRepeat) = 0;

    // ---- Named scene objects of the game logic ----
    virtual MO* GetGameMO() = 0;           // "mo_game": parent of the level tree and of "mo_background"
    virtual MO* GetElementBarsMO() = 0;    // "element_bars": one bar template per element name
    virtual M3DObject* GetBarBoard() = 0;  // the plank 3D object "to_level_bar_board"
    virtual CShader* GetFuzeShader() = 0;  // the "fuze" material of fuze curves
    virtual MO* GetSelection() = 0;        // the container of the elements the player holds or selected

    // ---- Fields of the game logic ----
    virtual BYTE IsGameMode() = 0;        // 1 in game mode, 0 in the editor
    virtual BYTE IsGameInProgress() = 0;  // 1 while the lab's experiments are played one after another
    virtual MO* GetDragSourceRoot() = 0;  // the list the held elements were dragged from
    virtual void SetDragSourceRoot(MO* root) = 0;
    virtual void SetTargetChoiceElement(MO* element) = 0;
    virtual void SetDragState(int32_t state) = 0;  // 0: idle
    virtual void SetLevelStartTime(double gameTime) = 0;
    virtual void SetPlacedPartsCount(int32_t count) = 0;
    virtual uint32_t GetRunningScore() = 0;
    virtual void SetRunningScore(uint32_t score) = 0;
    virtual float GetHammerReach() = 0;

    // ---- Services of the game logic ----
    // Clears the physics world and builds bodies, gravity and ropes for the run (calls back into
    // CQORLevel::CreateElementPhysics and sets the level's run gravity type).
    virtual void BuildPhysicsWorld() = 0;
    // Save the lab files; the result is the number of bytes written, 0 on failure.
    virtual uint32_t SaveEditorLab() = 0;
    virtual int32_t SaveGameLab() = 0;
    virtual void PlayResultVoice(int32_t clip) = 0;
    // Puts the held elements down where they are (before the level takes them back).
    virtual void ReleaseSelection() = 0;
    virtual void SwitchElementOnOff(MO* element) = 0;
    virtual void UpdateRobot(MO* element) = 0;
    virtual void UpdateDirectionalForce(MO* element) = 0;
    virtual void UpdateGravitySwitch(MO* element, int32_t gravityType) = 0;
    virtual void UpdatePocketLamp(MO* element) = 0;
    virtual void BuildLightningArc(float t, const D3DXVECTOR3& origin, CVec3Array* points) = 0;

    // ---- Effect factories ----
    // Each adds a particle system to the scene's particle list and returns the new entry; "in the
    // effect slot" means the point's first slot, "in the cone slot" its second.
    virtual M3DOMParticleEntry* CreateCandleFlame(CTag* point, BYTE withCone) = 0;
    virtual M3DOMParticleEntry* CreateRocketExplosion(CTag* point) = 0;
    virtual M3DOMParticleEntry* CreateRocketExhaust(CTag* point) = 0;
    virtual M3DOMParticleEntry* CreateFuzeSparks(const D3DXVECTOR3& position) = 0;
    virtual M3DOMParticleEntry* AttachFuzeSparks(CTag* point) = 0;
    virtual M3DOMParticleEntry* CreateSteamJet(MO* mo, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                                               uint32_t id) = 0;
    virtual M3DOMParticleEntry* CreateGasStream(CTag* point) = 0;
    virtual M3DOMParticleEntry* CreateFlame(CTag* point) = 0;
    virtual M3DOMParticleEntry* CreateExplosion(CTag* point) = 0;
    virtual M3DOMParticleEntry* CreateWindEffect(CTag* point) = 0;
    virtual M3DOMParticleEntry* CreateBalloonBurst(CTag* point) = 0;
    virtual M3DOMParticleEntry* CreateBrickBurst(MO* brick) = 0;
    virtual M3DOMParticleEntry* CreateCannonSmoke(CTag* point) = 0;
    virtual M3DOMParticleEntry* CreateContactSparks(CTag* point) = 0;
};
