// CQORGame: the one game-logic object. It owns the level, the string table, the lab store, the message
// line, the connector and cloth lists, the physics world, the voice and music streams, the flip counters
// and the shared parts of the particle effects, keeps the named scene objects the game animates and the
// state of the player's interaction. The level reaches it through its host (GameLevelHost.h).
//
// Index of the members, by the file that defines them:
//   Game.cpp          construction, destruction, Init and its steps (tag types, context-menu circle,
//                     start-screen script, hammer reach, flip counters, owner block), CreatePowerCable
//   GameLookup.cpp    FindNamedObjects and the checks of the named objects and their children
//   GameEffects.cpp   InitEffects and the effect factories
//   GameLabs.cpp      labs and experiments: LoadLab, SaveEditorLab, SaveGameLab, lists, delete, export,
//                     import, ExportLevelTexts, ReplaceLevelTexts
//   GameContact.cpp   OnContact, the physics world's contact callback
//   GameLevelFlow.cpp ShowStartScreen, NextLevel, OnQuestionAnswer (the parts the dialogs rely on)
//   GameLevelHost.*   CGameLevelHost, the level's host, a member that answers for the game and the application
//   GameFrame.cpp     the application frame's calls: Update, StepScene and the drawing passes
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "engine/render/Frustum.h"
#include "engine/script/Lab.h"
#include "engine/script/Scrambler.h"
#include "engine/script/StringTable.h"
#include "engine/sound/StreamingSoundbuffer.h"
#include "game/GameEffectParts.h"
#include "game/GameLevelHost.h"

class CQORApp;
class CQORLevel;
class CHoverHint;
class CMessageList;
class CConnectorList;
class CConnector;
class CClothList;
class CPhysicsWorld;
class CFlipCounter;
class CVec3Array;
class CShader;
class CNoltListBox;
class MO;
class M3DObject;
class M3DOManager;
struct CPhysicsContact;
struct CListBoxItem;
struct CTag;
struct M3DOMParticleEntry;
struct MOParticleRecord;

class CQORGame {
public:
    // The program version and lab format written into every owner block; a lab or experiment of another
    // format is refused.
    static constexpr const char* kProgramVersion = "V1.12";
    static constexpr const char* kLabFormat = "0.02";
    static constexpr const char* kDefaultUserName = "USER";
    static constexpr int kCertificateStatusSize = 128;
    static constexpr int kExitElementsMissing = -1;

    explicit CQORGame(CQORApp* app);
    ~CQORGame();
    CQORGame(const CQORGame&) = delete;
    CQORGame& operator=(const CQORGame&) = delete;

    // ---- Game.cpp ----
    // One-time set-up after the renderer and the scene manager exist. When the element script cannot be
    // loaded it asks for the exit code -1 and sets up nothing else.
    void Init();
    void RegisterTagTypes();
    static void LayOutContextMenu(MO* menu);
    void SetUpHammer();
    void CreateFlipCounters();
    // A power cable between the element's first two tags (no command of the game calls it).
    CConnector* CreatePowerCable(MO* element);
    // Copies a user name into the player's owner block, cut to the block's name field.
    void SetUserName(const char* name);
    // True once Init ran through; false after a failed element script.
    bool IsInitialised() const { return m_bInitialised; }
    CMessageList* GetMessageList() const { return m_pMessageList; }
    CLevelHost* GetLevelHost() { return &m_LevelHost; }
    const char* GetLoaderKey() const;
    // Appends a text to the message line (nothing before the line exists).
    void ShowMessage(const char* text, BYTE noDuplicate);
    // The string-table text of a key, the key itself when the table lacks it.
    const char* Text(const char* key) const;

    // ---- GameLookup.cpp ----
    // Finds the named scene objects, logs every one that content lacks, and prepares those found.
    void FindNamedObjects();

    // ---- GameEffects.cpp ----
    void InitEffects();
    M3DOMParticleEntry* CreateCandleFlame(CTag* point, BYTE withCone);
    M3DOMParticleEntry* CreateFlame(CTag* point);
    M3DOMParticleEntry* CreateFuzeSparks(const D3DXVECTOR3& position);
    M3DOMParticleEntry* AttachFuzeSparks(CTag* point);
    M3DOMParticleEntry* CreateGasStream(CTag* point);
    MOParticleRecord* CreateSteamJet(MO* mo, const D3DXVECTOR3& position, const D3DXVECTOR3& direction, int32_t id);
    M3DOMParticleEntry* CreateRocketExhaust(CTag* point);
    M3DOMParticleEntry* CreateRocketExplosion(CTag* point);
    M3DOMParticleEntry* CreateExplosion(CTag* point);
    M3DOMParticleEntry* CreateBalloonBurst(CTag* point);
    M3DOMParticleEntry* CreateBrickBurst(MO* element);
    M3DOMParticleEntry* CreateWindEffect(CTag* point);
    M3DOMParticleEntry* CreateCannonSmoke(CTag* point);
    M3DOMParticleEntry* CreateContactSparks(CTag* point);
    const CGameEffectParts& GetEffectParts() const { return m_Effects; }

    // ---- GameLabs.cpp ----
    void LoadLab();
    uint32_t SaveEditorLab();
    int32_t SaveGameLab();
    void ListLabs(CNoltListBox* list);
    int32_t ListUnlockedExperiments(CNoltListBox* list);
    void FillExperimentList(CNoltListBox* list);
    void LoadExperiment(CMemoryChunk* experiment);
    void DeleteExperiment(CMemoryChunk* experiment);
    void ExportExperiment(CMemoryChunk* experiment, const char* name, const char* key);
    void ImportExperiment(const char* name, const char* key);
    void ExportLevelTexts(const char* path);
    void ReplaceLevelTexts(const char* path);
    // The lab name of the game lab or of the editor lab, as the settings hold it.
    const char* GameLabName() const;
    const char* EditorLabName() const;

    // ---- GameFrame.cpp ----
    // The per-frame update (frame time, 0 while paused) and the fixed step of the scene.
    void Update(double frameTime);
    void StepScene();
    // The game's drawing between the application's render passes.
    void PreRender();
    void RenderConnectors();
    void RenderConnectorShadows();
    void RenderOverlay();
    void RenderHoverHint();

    // ---- GameContact.cpp ----
    static int32_t OnContact(CPhysicsContact* contact);

    // ---- GameLevelFlow.cpp ----
    void ShowStartScreen();
    // The level-done dialog's next button: on to the next experiment of the lab.
    void NextLevel();
    // The answer to the pending question (1 yes, 0 no); nothing in a lab game.
    void OnQuestionAnswer(int32_t yes);

    // Fields, in the order the other parts of the game rely on.
    CQORApp* m_pApp;
    float m_fGravity;
    CScrambler m_Scrambler;
    D3DXVECTOR3 m_vPickRayOrigin;
    D3DXVECTOR3 m_vPickRayDir;
    float m_fHammerReach;
    MO* m_pCursor;
    int32_t m_nLastCursorX;
    int32_t m_nLastCursorY;
    double m_dLastCursorMoveTime;
    double m_dLastActionTime;
    MO* m_pSelection;
    MO* m_pHoveredElement;
    MO* m_pHoveredMO;
    MO* m_pContextElement;
    MO* m_pHeldElement;
    BYTE m_abButtonDown[3];
    CLabOwnerBlock m_OwnerUser;
    CLabOwnerBlock m_OwnerLab;
    CQORLevel* m_pLevel;
    CStringTable m_StringTable;
    CHoverHint* m_pHoverHint;
    MO* m_pGameRoot;
    MO* m_pMenuRoot;
    MO* m_pElementBars;
    MO* m_pButtonBoard;
    MO* m_pBarsOscillator;
    MO* m_pBarsPult;
    MO* m_pBarsSignal;
    MO* m_pBarsPlankBottom;
    MO* m_pLevelBarPlank;
    MO* m_pBarsTabs;
    MO* m_pContextMenu;
    MO* m_pDummyBorders;
    MO* m_pPowerPlugTemplate;
    MO* m_pCableElement;
    MO* m_pDragOrigin;
    MO* m_pDragBarEntry;
    MO* m_pBeltFlag;
    MO* m_pSwitchEditorGame;
    MO* m_pScrollUp;
    MO* m_pScrollDown;
    MO* m_pHighscoreBoard;
    MO* m_pScoreLevelBoard;
    MO* m_pScoreBonusBoard;
    MO* m_pScoreBoard;
    MO* m_pElementCountBoard;
    MO* m_pProf;
    MO* m_pCertificate;
    M3DObject* m_pLevelBarBoard;
    M3DObject* m_pElementSymbol;
    M3DObject* m_pPickedObject;
    int32_t m_nReleaseX;
    int32_t m_nReleaseY;
    int32_t m_nRectStartX;
    int32_t m_nRectStartY;
    BYTE m_bRectSelect;
    CFrustum m_Frustum;
    int32_t m_nKeyLatch;
    CLab* m_pLab;
    BYTE m_bPlacementHitLast;
    BYTE m_bPlacementHit;
    BYTE m_bNewGame;
    int32_t m_nOpenDialog;
    CMessageList* m_pMessageList;
    CConnectorList* m_pConnectorList;
    CConnector* m_pConnection;
    MO* m_pCameraLookAt;
    int32_t m_nCameraState;
    CGameEffectParts m_Effects;  // the particle templates, shared affectors and effect textures
    BYTE m_bGameMode;
    BYTE m_bLabGame;
    CShader* m_pMatSelectionValid;
    CShader* m_pMatSelectionInvalid;
    CShader* m_pMatSelection;
    CShader* m_pMatSelectedElement;
    int32_t m_bDummyFromBar;
    MO* m_pFuzeBeingLaid;
    MO* m_pWallBeingStretched;
    int32_t m_nScore;
    CClothList* m_pClothList;
    int32_t m_nZoneHandle;
    D3DXVECTOR3 m_vZoneStartScale;
    int32_t m_nWallEnd;
    MO* m_nLinkMode;
    CPhysicsWorld* m_pPhysicsWorld;
    D3DXVECTOR3 m_vPickUpPos;
    CVec3Array* m_pTargetLine;
    CShader* m_pMatTargetLine;
    CVec3Array* m_pLightningPoints;
    CShader* m_pMatFuze;
    CShader* m_pMatSymbolGoal;
    CShader* m_pMatSymbolUnlock;
    CShader* m_pMatSymbolStretch1;
    CShader* m_pMatSymbolStretch2;
    CShader* m_pMatLightning;
    BYTE m_bZoomToggle;
    double m_dLastActivityTime;
    double m_dNextMenuClipTime;
    BYTE m_bStartScreen;
    int32_t m_nPendingAction;
    int32_t m_nInputMode;
    CMemoryChunk* m_pPendingExperiment;
    int32_t m_nLevelID;
    CStreamingSoundbuffer m_VoiceStream;
    CStreamingSoundbuffer m_MusicStream;
    int32_t m_nVoiceOpenResult;
    D3DXVECTOR3 m_vRectEnd;
    D3DXVECTOR3 m_vRectStart;
    BYTE m_bSkipLevelIntro;
    BYTE m_bCableStartEnd;
    CMemoryChunk* m_pExperimentToDelete;
    CFlipCounter* m_pHighscoreCounter;
    CFlipCounter* m_pScoreCounter;
    CFlipCounter* m_pLevelTimeCounter;
    CFlipCounter* m_pBonusCounter;
    CFlipCounter* m_pElementCounter;
    BYTE m_bFileDialogImport;
    CConnector* m_pHoveredConnector;
    CConnector* m_pContextConnector;
    char m_szCertificateStatus[kCertificateStatusSize];
    int32_t m_nElementCount;
    int32_t m_nHoverCountUsed;
    int32_t m_nHoverCountMax;
    CListBoxItem* m_pExperimentToRename;
    int32_t m_nMusicTheme;

private:
    M3DOManager* Manager() const;
    // Adds a particle-list entry of the setup at the position (turned along the direction when one is
    // given), with its template, emitting or not.
    M3DOMParticleEntry* MakeEffect(const CEffectSetup& setup, uint32_t seed, const D3DXVECTOR3& position,
                                   const D3DXVECTOR3* direction, BYTE emitting);
    // MakeEffect at the effect point, with a shared affector when one is given, stored in its first slot.
    M3DOMParticleEntry* MakeAtPoint(const CEffectSetup& setup, uint32_t seed, CTag* point, const D3DXVECTOR3* direction,
                                    BYTE emitting, CParticleAffector* shared);
    void DeleteOwnedEffectsLists();
    void LoadStartScreenScript();
    // Logs a line through the application's log (nothing without one).
    void Log(int level, const char* format, ...) const
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    // A named object of the scene world, logged when content lacks it.
    MO* Require(const char* name);
    MO* RequireBelow(MO* parent, const char* name, const char* parentName);
    bool ImportedFormatOk(const char* path, const char* key);
    bool MaySaveLab(const char* name) const;
    void ReplaceLevelText(CMemoryChunk* experiment, const std::string& name, const std::string& text);

    CGameLevelHost m_LevelHost;
    bool m_bInitialised;
    // The game lab last refused for its format; the emptied store is never saved under its name.
    std::string m_RefusedLab;
};
