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
//   GameConnections.cpp  cables, belts and ropes laid between tags: ConnectorCode, FindConnectorTag,
//                     ConnectAtTag, CompleteConnection, DetachConnectorEnd, AbortConnection,
//                     LimitConnectorLength; the run's physics world (BuildPhysicsWorld); BuildLightningArc
//   GameElementOps.cpp   ApplyToSelection with its restore of refused operations, TurnElement, FlipElement,
//                     SwitchElementOnOff, ToggleLock, ToggleGoal
//   GameContextMenu.cpp  ShowContextMenu, DeleteSelected and the looks of switchable elements
//                     (UpdatePocketLamp, UpdateRobot, UpdateDirectionalForce, UpdateGravitySwitch)
//   GamePicking.cpp   the cursor on the plane, the screen regions, bar visibility, PickUp, snapping, the
//                     drag, the release of the mouse, DropSelection and its place check,
//                     AnimateElementEffects
//   GamePlacement.cpp OnMouseInLevel with its placement limits and fuze laying, ReleaseSelection,
//                     TakeFromBar, CancelCarry, RelayFuze
//   GameReshape.cpp   zone resizing and wall stretching: the hit tests, the begin operations and the steps
//   GameContact.cpp   OnContact, the physics world's contact callback, and its cached sounds
//   GameVoices.cpp    the professor's voice clips and their comment rules, his walk-in, talk and walk-out
//                     (UpdateProfessor), PlayMusicTheme
//   GameUpdate.cpp    StepScene (start-screen contraptions, element rules, signal, counters, camera zoom,
//                     physics half-steps) and Update (bar furniture, flaps, key commands, mouse latches)
//   GameCommands.cpp  OnButton and the commands of the 3D buttons, StartStopSimulation, SwitchEditorGame,
//                     ScrollElementBar, BackgroundIndex
//   GameDialogs.cpp   the application's dialogs that notes and buttons open
//   GameLevelFlow.cpp InitLevel, the start screen and its notes, StartGameAtLevel, InitNextLevel, the
//                     rename and save-as boxes, DoPendingAction and OnQuestionAnswer
//   GameLevelHost.*   CGameLevelHost, the level's host, a member that answers for the game and the application
//   GameBoards.cpp    PreRender, UpdateGravityIndicator, UpdateButtonBoard, SelectElementBar
//   GameDrawing.cpp   RenderConnectors, RenderConnectorShadows, RenderFuzes, RenderSelection and its decision
//                     (DecideSelectionMaterial), RenderSubtreeWithMaterial, RenderTargetLine, RenderElementSymbols
//   GameOverlay.cpp   RenderOverlay and its steps, NormalizeRect, FrameHook, the caption and the bar digits
//   GameCertificate.cpp  RenderCertificate, RenderHoverHint and the certificate's line layout
#pragma once

#include <d3d8.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/NoltString.h"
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
class CSoundObject;
class CNoltListBox;
class MO;
class M3DObject;
class M3DOManager;
struct CPhysicsContact;
struct CListBoxItem;
struct CTag;
struct M3DOMParticleEntry;
struct MOParticleRecord;
struct CGUIScale;
class CBitmapFont;

// Copies the rectangle (left, top, right, bottom) and swaps left with right and top with bottom where
// they lie the wrong way round.
void NormalizeRect(int32_t out[4], const int32_t in[4]);

class CNoltWnd;

// The input of one frame as the game reads it: keys and buttons down, the wheel events, the focus.
struct CGameInput {
    static constexpr int kKeys = 256;
    BYTE keys[kKeys] = {};
    BYTE buttons[3] = {};
    std::vector<int32_t> wheel;
    BYTE focus = 0;  // the desktop has the GUI focus (no dialog has)
    int32_t cursorX = 0;
    int32_t cursorY = 0;
};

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
    void PutFirstBackground();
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
    // name: the full path of the file, extension included.
    void ImportExperiment(const char* name, const char* key);
    void ExportLevelTexts(const char* path);
    void ReplaceLevelTexts(const char* path);
    // The lab name of the game lab or of the editor lab, as the settings hold it.
    const char* GameLabName() const;
    const char* EditorLabName() const;
    void LoadEditorLab();
    bool ReadLab(const char* name, CLabOwnerBlock* owner);

    // ---- GameConnections.cpp ----
    // The tag code a connector dummy of the bars lays: 254 power cable, 255 belt, 253 rope; -1 otherwise.
    static int32_t ConnectorCode(MO* entry);
    // The connection tag of the code under the cursor: the last tag of the element's subtree that lies
    // between the inner and the outer distance (with no outer distance, within 0.125) in x and y.
    CTag* FindConnectorTag(MO* element, int32_t code, float outer, float inner);
    // Completes the connector being laid at the tag, else takes off the connector the tag holds (result
    // 1), else starts a new connector there.
    int32_t ConnectAtTag(MO* element, CTag* tag);
    int32_t DetachConnectorEnd(MO* element, CTag* tag);
    int32_t CompleteConnection(CTag* tag);
    void AbortConnection();
    // Keeps every connection of the selection at most 3.0 long; sets m_bPlacementHit when it held one.
    void LimitConnectorLength();
    // The run's physics world: the desk and signal bodies, the elements' physics, the gravity of the
    // level's type and a physics rope for every rope connector with both ends.
    void BuildPhysicsWorld();
    // The 7 points of a lightning arc between its low (t = 0) and high (t = 1) form; none for t < 0.
    void BuildLightningArc(float t, const D3DXVECTOR3& origin, CVec3Array* points);

    // ---- GameElementOps.cpp ----
    // Operation 1 turn (direction 1 counter-clockwise), 2 flip, 3 switch (editor), 4 lock, 5 goal on every
    // selected element; a result that overlaps something gets the saved state of the elements back.
    void ApplyToSelection(int32_t code, BYTE direction);
    void TurnElement(MO* element, BYTE direction);
    void FlipElement(MO* element);
    void SwitchElementOnOff(MO* element);
    void ToggleLock(MO* element);
    void ToggleGoal(MO* element);

    // ---- GameContextMenu.cpp ----
    void ShowContextMenu(const D3DXVECTOR3& position, MO* element, CConnector* connector);
    void DeleteSelected();
    void UpdatePocketLamp(MO* element);
    void UpdateRobot(MO* element);
    void UpdateDirectionalForce(MO* element);
    void UpdateGravitySwitch(MO* element, int32_t gravityType);

    // ---- GamePicking.cpp ----
    // The pick ray through the application's cursor pixels, and the cursor object where it meets z = 0.
    void UpdateCursor();
    // The cursor object where the given pick ray meets z = 0 (nothing for a ray parallel to the plane).
    void PlaceCursor(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction);
    // The screen regions of the cursor on the plane; their limits belong to none of them.
    BYTE IsCursorOverBars() const;
    BYTE IsCursorBelowLevel() const;
    BYTE IsCursorInLevel() const;
    void UpdateBarVisibility();
    void PickUp(MO* element);
    void RestorePickUpPosition();
    // 1 when the selection was snapped onto a connection point of the level.
    int32_t SnapSelection();
    void OnMouseDrag(int32_t button);
    void OnMouseUp(int32_t button);
    void OnButtonReleased(int32_t button);
    void DropSelection();
    // Whether the selection touches the desk or the borders; with the level's elements too.
    bool SelectionTouchesDesk();
    bool SelectionTouchesFurniture();
    // Whether the key (a DirectInput key code) was down in the last poll of the input.
    bool KeyDown(int key) const;
    // The flames, flags and bursts of the direct children of a list root follow their elements.
    void AnimateElementEffects(MO* root);

    // ---- GamePlacement.cpp ----
    // The press of a mouse button (0 left, 1 right) in the 3D scene.
    void OnMouseInLevel(int32_t button);
    // Ends the carrying of a bar copy and drops the cursor point of a fuze being laid; 1 when a carried
    // copy was deleted.
    int32_t CancelCarry();
    // The text that lifts the placement limits when the user name holds it (a setting of the build).
    static const char* PrivilegeTag();
    // Drops the selected elements where they are and snaps free tags of the level together.
    void ReleaseSelection();
    // A copy of the bar entry carried in the selection at the cursor; null when it cannot be made.
    MO* TakeFromBar(MO* entry, MO* barRoot);
    // Turning a laid fuze: it goes back to the bar and a fuze dummy is taken to lay it anew.
    void RelayFuze();

    // ---- GameReshape.cpp ----
    // The handle band (1 to 8 clockwise from the top-left corner, 0 none) of the zone under the point.
    int32_t HitZoneHandle(MO* zone, float x, float y, float z);
    // 8 for the wall's first segment, 4 for its last, 0 for any other MO.
    static int32_t HitWallEnd(MO* wall, MO* hit);
    int32_t BeginZoneResize(MO* element);
    int32_t BeginWallStretch(MO* element, MO* hit);

    // ---- GameContact.cpp ----
    // The physics world's contact callback: the rules of the game object that registered it.
    static int32_t OnContact(CPhysicsContact* contact);
    // 1: the pair gets its contact joints in this step; 0: it passes (a cut balloon).
    int32_t JudgeContact(const CPhysicsContact* contact);
    // The volume scale of an impact sound: 0.8 + 0.25 x (squared point speed / 40), within 0 to 1.
    static float ImpactVolumeScale(float pointSpeedSq);
    // The sound effect of a slot, looked up by name at its first use and kept (null when content lacks it).
    CSoundObject* CachedSound(int32_t slot, const char* name);
    static constexpr int32_t kSoundSlots = 20;
    static constexpr int32_t kSoundCablePlug = kSoundSlots - 1;  // the others belong to the contact rules

    // ---- GameBoards.cpp ----
    // The hook before every frame's drawing: places the gravity indicator and hides the element symbol.
    void PreRender();
    void UpdateGravityIndicator();
    // Ends a half-turn of the button board that reached 0 or pi and lays its buttons on its faces.
    void UpdateButtonBoard();
    // Raises the bar and the tab of the index and lowers the others; -1 lowers all.
    void SelectElementBar(int32_t index);
    // The element-bar tab of the index becomes the selected one and its bar is raised; -1 selects none.
    void SelectBarTab(int32_t index);

    // ---- GameDrawing.cpp ----
    void RenderConnectors();
    void RenderConnectorShadows();
    void RenderFuzes(MO* parent, CShader* material);
    // Decides whether the held elements may be put down (m_pMatSelection) and draws them with it.
    void RenderSelection();
    void DecideSelectionMaterial();
    void RenderSubtreeWithMaterial(MO* mo, CShader* material);
    void RenderTargetLine(MO* a, MO* b);
    void RenderElementSymbols(MO* parent);
    static constexpr double kPlacementRecheck = 0.25;
    static constexpr float kFuzeMaxLength = 10.0f;
    static constexpr uint32_t kFuzeMaxKeys = 16;
    static constexpr float kFuzeMinSegment = 0.1f;

    // ---- GameOverlay.cpp ----
    void RenderOverlay();
    void FrameHook(double frameTime) { (void)frameTime; }
    // The experiment caption: "%s (%d/%d)" with the experiment's number, "%s (-/%d)" without a current one.
    std::string ExperimentCaption() const;
    // The digit and the previous digit each of the two places of a bar count shows; the count is shown
    // within 0 to 99 (tens first: place 0 is the tens, place 1 the ones).
    struct BarDigit {
        int32_t digit;
        int32_t previous;
        float x;
    };
    static void BarCountDigits(int32_t count, BarDigit out[2]);

    // ---- GameCertificate.cpp ----
    void RenderCertificate(const char* statusKey);
    void RenderHoverHint();
    // The first certificate text split into lines at line feeds (empty lines dropped), cut to 10 lines of
    // at most 255 characters and 4047 characters in all.
    static std::vector<std::string> CertificateLines(const char* text);
    // True when the drawing may run: a renderer with a device and a camera.
    bool CanDraw() const;
    // ---- GameVoices.cpp ----
    // The professor's POSREL x while he is in view; away he stands at his home x (m_vGameA of "mo_prof").
    static constexpr float kProfessorInView = -3.0f;
    // 0 when the clip "dir/NN.ogg" is opened and waits; -1 with speech off or the voice stream playing;
    // E_FAIL without a sound device; otherwise the open's error, which m_nVoiceOpenResult keeps.
    int32_t OpenOggFromDirByID(const char* dir, int32_t n);
    // Sends the professor into view when speech is on and an opened clip waits.
    void ShowProfessor();
    // Plays the opened clip once at the speech volume: 0 when started or with nothing to start.
    int32_t PlayPendingVoice();
    // The number of entries matching "dir/*.extension".
    static int32_t CountClips(const char* dir, const char* extension);
    // An event comments when rand() % 100 <= CommentFrequency: always at 100, one time in 100 at 0.
    bool CommentChance() const;
    // The level-start clip of a level with n entries and the counts of the element words.
    static int32_t LevelStartClip(int32_t n, int32_t explosives, int32_t power, int32_t balls, int32_t mechanics);
    int32_t PlayLevelStartVoice();
    void PlayResultVoice(int32_t category);
    void PlayAdvancementVoice(int32_t n);
    void PlayRunStartVoice();
    void PlayRunStopVoice(BYTE solvedBefore);
    // The start screen's clip, tried 20 s after m_dNextMenuClipTime and played at once.
    void UpdateMenuVoice();
    // True when the player has left a lab game's board alone long enough for an idle comment.
    bool IsIdle() const;
    void UpdateIdleVoice();
    // Opens theme k on the music stream (the sound settings play it looping).
    void PlayMusicTheme(int32_t theme);
    // The professor's frame: shown and hidden at the ends of his walk, his talk and his sway.
    void UpdateProfessor(double dt);

    // ---- GameUpdate.cpp ----
    // The developer combination on the start screen that marks every experiment passed; its first key
    // is latched.
    static constexpr int kCheatKeys[3] = {0x19, 0x1D, 0x2A};  // P, left Ctrl, left Shift
    // One fixed step of the scene with the application's step time.
    void StepScene();
    // A run step: two physics half-steps, then the element rules after physics (one full step on the
    // start screen).
    void StepPhysics(double dt);
    // The camera zoom towards the cursor and back (states 0 at rest, 1 zooming in, 2 returning).
    void StepCamera(bool zoomHeld, bool focus);
    // One frame with the frame time: reads the input, then UpdateFrame.
    void Update(double dt);
    void UpdateFrame(double dt, const CGameInput& in);
    // The turn or scroll steps of one wheel event.
    static int32_t WheelSteps(int32_t value);

    // ---- GameCommands.cpp ----
    void OnButton();
    void StartStopSimulation();
    void SwitchEditorGame();
    // The target button of the context menu: in the editor, with the level idle, the selected elements
    // that take a target lose theirs and the next press on an element of the level chooses it.
    void ChooseTargetFor();
    void ScrollElementBar(MO* button);
    // The level-properties index of a wall background's name; 0 for names it does not know.
    static int32_t BackgroundIndex(const char* name);

    // ---- GameLevelFlow.cpp ----
    static constexpr int32_t kPendingLeaveTest = 4;
    // The characters allowed in experiment names (Windows-1252).
    static const char* ExperimentNameChars();
    void InitLevel(int32_t index);
    void ShowStartScreen();
    void OnStartScreenNote(MO* note);
    // The level-done dialog's next button: on to the next experiment of the lab.
    void NextLevel();
    void InitNextLevel();
    void StartGameAtLevel(int32_t index);
    // The experiment continue starts at.
    int32_t ContinueIndex() const;
    void AskRenameExperiment(CListBoxItem* entry);
    void AskSaveAs(int32_t code);
    void OpenExperimentDialog();
    // True when the action waits for the answer to a question, false when it was carried out.
    bool DoPendingAction(int32_t code);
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
    // One latch per key: a key's command runs once per press, whatever else is held.
    BYTE m_abKeyLatch[CGameInput::kKeys];
    CGameInput m_FrameInput;
    float m_fEyeZ;
    int32_t m_nSelectedTab;
    CNoltString m_InputName;  // the name typed into the rename and save-as boxes
    BYTE m_bModifiedBeforeTest;
    MO* m_pNumberSmall;  // "mo_number_small" below "mo_game": the two digit models of the bar counts

private:
    // GameUpdate.cpp
    void ReadInput(CGameInput& in) const;
    void PickUnderCursor();
    void UpdateContextMenu(const CGameInput& in, double t);
    void UpdateHoverHint(const CGameInput& in, double t);
    void OpenContextMenu();
    void StepStartScreen(double dt);
    void StepValve();
    void StepMenuSigns(double dt);
    void StepZeppelin(double dt);
    void StepLevel(double dt);
    void StepSignal(double dt);
    void StepCounters(double dt);
    void UpdateBarFurniture();
    void UpdateIdle(double t);
    void CloseLevelBarFlap();
    void CheckDeveloperCombination(const CGameInput& in);
    bool Press(const CGameInput& in, int key);
    void RunKeyCommands(const CGameInput& in);
    void RunEditorKeys(const CGameInput& in);
    static bool InBar(MO* mo);
    void TurnOrScrollByWheel(int32_t value);
    void DispatchMouse(const CGameInput& in, double t);
    void StopEditorLever(double dt);
    void RemoveHoveredBarUnit();
    void FollowConnectionBeingLaid();
    void AnimateAllElementEffects();
    // GameCommands.cpp
    MO* StartStopLever() const;
    void RunEditorButton(MO* button);
    void RunGameButton(MO* button);
    void RunContextButton(MO* button);
    void AskExit();
    void AskQuestion(const char* captionKey, const char* textKey);
    void AfterStartStop();
    void ReopenLevelDone();
    void DropContext();
    void ShowBoardSide(float turn, const char* side);
    void SetScoreBoardsTarget(float y);
    void EnterGameMode(MO* lever);
    void EnterEditorMode(MO* lever);
    void EndCurrentInteraction();
    // GameDialogs.cpp
    void OpenOptionsDialog();
    void OpenCreditsDialog();
    void OpenInstructions();
    void OpenLevelProperties();
    void OpenStartLevelDialog();
    void OpenLabChoice();
    // GameLevelFlow.cpp
    void SetCamera(const D3DXVECTOR3& eye);
    void LeaveScene();
    static void ShowRoot(MO* root, BYTE shown);
    void LightStartScreen();
    void EnterLevelScene(BYTE labGame, BYTE gameMode);
    void ResetLevelCounters();
    void EnterEditor();
    void OpenNameBox(const char* captionKey, const char* textKey, const char* initial, uint32_t flags);
    void ClearParticleList();
    CNoltWnd* ExperimentDialog() const;
    CNoltListBox* ExperimentList() const;
    void HideExperimentDialog();
    void RestoreEditorState();
    void AnswerYes();
    void AnswerNo();
    void DeleteChosenExperiment();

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

    // GamePicking.cpp
    // Whether the application's desktop window holds the GUI focus (no dialog has it).
    bool DesktopHasFocus() const;
    void HoldSelectionStill();
    void SelectInRect();
    void ReturnSelectionToBar();
    void AnimateFlame(MO* element);
    void AnimateFlag(MO* element);
    // GamePlacement.cpp
    void PressOnStartScreen();
    void PressWithEmptySelection();
    bool DetachUnderCursor(MO* element);
    void PressWhileCarrying(int32_t button);
    void PressOnSelection();
    void TakeUpAt(MO* element);
    // Placement from the bar; false when the press ends at once (the copy touches the desk or borders).
    bool Place();
    bool PlacementAllowed(MO* copy);
    void PlaceCopy(MO* copy, MO* entry);
    MO* BarRootOf(MO* mo) const;
    bool CarryingFromBar() const;
    // GameReshape.cpp
    void ReshapeStep();
    void ResizeZone();
    void StretchWall();
    void UndoWallStretch();
    MO* AddWallSegment(MO* wall, int32_t end);
    // GameConnections.cpp
    MO* MakePlug(CTag* tag);
    void ShowPlugDummy(BYTE visible);
    void UseUpBarEntry(CConnector* connector);
    void EndCarry();
    // GameElementOps.cpp
    void ApplyOnce(int32_t code, BYTE direction);
    bool OperationRefused();
    void RemakeSnapConnections();
    void RefreshLooks(MO* element);
    bool TurnPipe(MO* element, float step);
    bool TurnByRange(MO* element, float step);
    void TurnWall(MO* element);
    void FlipByKind(MO* element);
    bool SwitchByKind(MO* element);
    // GameContact.cpp
    void TouchRules(const CPhysicsContact* c, MO* a, MO* b, MO* ea, MO* eb);
    void PressRobotButtons(const CPhysicsContact* c, MO* a, MO* b);
    void PlayImpactSound(const CPhysicsContact* c, MO* a);
    bool SwitchZeppelins(const CPhysicsContact* c, MO* ea, MO* eb);
    void RulesOfB(const CPhysicsContact* c, MO* b, bool strong);
    int32_t CutBalloons(const CPhysicsContact* c, MO* a, MO* b, MO* ea, MO* eb);
    void PlayContactSound(int32_t slot, const char* name);
    double Now(MO* mo) const;
    // GameVoices.cpp
    LPDIRECTSOUND SoundDevice() const;
    bool SpeechOn() const;
    double GameTime() const;
    int32_t OpenAndShow(const char* dir, int32_t n);
    void SendProfessorHome();
    void StepProfessorTalk(MO* body, double dt);
    void StepProfessorSway(MO* body, MO* head, double dt);

    // GameOverlay.cpp
    void DrawBarCounts();
    void DrawParticles();
    void DrawTargetLines();
    void DrawLightning();
    void DrawCaptions();
    void DrawRubberBand();
    void DrawSymbols();
    void DrawStretchHandle();
    void DrawText3D(const char* text, float x, float y, float z, float scale, D3DCOLOR colour, bool centred,
                    bool rightAligned);
    bool LevelBusy() const;
    // Logs once per slot that a drawing step lacks its named object, and disables that step.
    bool Missing(int slot, const char* what);
    CBitmapFont* MenuFont() const;
    IDirect3DTexture8* MenuFontTexture(uint32_t* width, uint32_t* height) const;
    static constexpr int kMissingSlots = 16;
    uint32_t m_nMissingLogged = 0;

    CGameLevelHost m_LevelHost;
    bool m_bInitialised;
    CSoundObject* m_apSounds[kSoundSlots];
    BYTE m_abSoundLooked[kSoundSlots];
    // The game whose rules the contact callback applies: the last one constructed.
    static CQORGame* s_pContactGame;
    // The game lab last refused for its format; the emptied store is never saved under its name.
    std::string m_RefusedLab;
    // The number of segments of the stretched wall when its stretch began.
    int32_t m_nWallStartSegments = 0;
};
