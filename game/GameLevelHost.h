// CGameLevelHost: the level's host, answered by the game logic and the application object. The game
// object holds one and hands it to the level, so that the level reaches the game's services without
// including the game.
#pragma once

#include "scene/level/LevelHost.h"

// Only a pointer to the game is stored here, so the declaration is enough, and Game.h can include
// this header without a circle.
class CQORGame;

// The class keeps no state besides the pointer back to the game. Each answer is read from the game
// or its application at the moment of the call, and each setter writes straight into the game's
// fields, so two hosts of one game would behave alike.
class CGameLevelHost : public CLevelHost {
public:
    // The pointer is stored but not used, so a game still under construction can pass itself. It
    // must not be null by the first call, because no method tests it.
    explicit CGameLevelHost(CQORGame* game) : m_pGame(game) {}

    M3DOManager* GetManager() override;
    // The three times come as pointers to be read again whenever they are needed; a copied double
    // stands still. The caller must not free them.
    double* GetStepTime() override;
    double* GetTotalTime() override;
    double* GetGameTime() override;
    CCamera* GetCamera() override;
    CSoundFXHandler* GetSoundFXHandler() override;
    void SkipFrameTime() override;
    // toggleText is used only if the dialog and its switch exist; text falls back to the message
    // line when there is no dialog.
    void ShowLevelDone(const char* toggleText, const char* text) override;

    CStringTable* GetStringTable() override;
    CLab* GetLab() override;
    CScrambler* GetScrambler() override;
    CConnectorList* GetConnectorList() override;
    CClothList* GetClothList() override;
    CPhysicsWorld* GetPhysicsWorld() override;
    CVec3Array* GetArcPoints() override;
    // Returns 1 if the message was added, otherwise 0.
    uint32_t AddMessage(const char* text, BYTE noRepeat) override;

    MO* GetGameMO() override;
    MO* GetElementBarsMO() override;
    M3DObject* GetBarBoard() override;
    CShader* GetFuzeShader() override;
    MO* GetSelection() override;

    BYTE IsGameMode() override;
    BYTE IsGameInProgress() override;
    MO* GetDragSourceRoot() override;
    void SetDragSourceRoot(MO* root) override;
    void SetTargetChoiceElement(MO* element) override;
    void SetDragState(int32_t state) override;
    void SetLevelStartTime(double gameTime) override;
    void SetPlacedPartsCount(int32_t count) override;
    uint32_t GetRunningScore() override;
    void SetRunningScore(uint32_t score) override;
    float GetHammerReach() override;

    void BuildPhysicsWorld() override;
    uint32_t SaveEditorLab() override;
    int32_t SaveGameLab() override;
    void PlayResultVoice(int32_t clip) override;
    void ReleaseSelection() override;
    void SwitchElementOnOff(MO* element) override;
    void UpdateRobot(MO* element) override;
    void UpdateDirectionalForce(MO* element) override;
    void UpdateGravitySwitch(MO* element, int32_t gravityType) override;
    void UpdatePocketLamp(MO* element) override;
    void BuildLightningArc(float t, const D3DXVECTOR3& origin, CVec3Array* points) override;

    M3DOMParticleEntry* CreateCandleFlame(CTag* point, BYTE withCone) override;
    M3DOMParticleEntry* CreateRocketExplosion(CTag* point) override;
    M3DOMParticleEntry* CreateRocketExhaust(CTag* point) override;
    M3DOMParticleEntry* CreateFuzeSparks(const D3DXVECTOR3& position) override;
    M3DOMParticleEntry* AttachFuzeSparks(CTag* point) override;
    // id becomes a signed number on its way to the game, so values above 2147483647 arrive
    // negative.
    M3DOMParticleEntry* CreateSteamJet(MO* mo, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                                       uint32_t id) override;
    M3DOMParticleEntry* CreateGasStream(CTag* point) override;
    M3DOMParticleEntry* CreateFlame(CTag* point) override;
    M3DOMParticleEntry* CreateExplosion(CTag* point) override;
    M3DOMParticleEntry* CreateWindEffect(CTag* point) override;
    M3DOMParticleEntry* CreateBalloonBurst(CTag* point) override;
    M3DOMParticleEntry* CreateBrickBurst(MO* brick) override;
    M3DOMParticleEntry* CreateCannonSmoke(CTag* point) override;
    M3DOMParticleEntry* CreateContactSparks(CTag* point) override;

private:
    // Not owned: nothing here deletes it, and the game has to outlive each use of the host.
    CQORGame* m_pGame;
};
