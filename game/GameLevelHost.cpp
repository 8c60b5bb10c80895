// CGameLevelHost: each service of the level's host answered by the game object or the application.
#include "game/GameLevelHost.h"

#include "app/QORApp.h"
#include "game/Game.h"
#include "game/MessageList.h"
#include "scene/objects/MO.h"

namespace {

// The dialog is looked up from the desktop, the other two IDs from the dialog that was found, so 4
// and 5 have a meaning only inside dialog 10.
const int32_t kLevelDoneDialogID = 10;
const int32_t kLevelDonePraiseID = 4;
const int32_t kLevelDoneSwitchID = 5;

}  // namespace

// This and the next six forwarders go through m_pApp without testing it, so the game must have its
// application before the level calls them.
M3DOManager* CGameLevelHost::GetManager() { return m_pGame->m_pApp->m_pM3DOManager; }
// The result is the address of the application's own field, not a copy. A holder sees each later
// value, and a write through the pointer changes the clock for everybody else; the same goes for
// the next two.
double* CGameLevelHost::GetStepTime() { return &m_pGame->m_pApp->m_dStepTime; }
double* CGameLevelHost::GetTotalTime() { return &m_pGame->m_pApp->m_dMainTime; }
double* CGameLevelHost::GetGameTime() { return &m_pGame->m_pApp->m_dGameTime; }
CCamera* CGameLevelHost::GetCamera() { return m_pGame->m_pApp->m_pCamera; }
CSoundFXHandler* CGameLevelHost::GetSoundFXHandler() { return &m_pGame->m_pApp->GetSoundFXHandler(); }
void CGameLevelHost::SkipFrameTime() { m_pGame->m_pApp->SkipFrameTime(); }
// The level-done dialog is the desktop's child 10: its switch (5) names the view a press shows next, its
// praise line (4) takes the text. Without the dialog the text goes to the message line.
void CGameLevelHost::ShowLevelDone(const char* toggleText, const char* text)
{
    // A missing application counts as a missing dialog. The desktop is not tested, so it has to
    // exist whenever the application does.
    CNoltWnd* dialog = m_pGame->m_pApp ? m_pGame->m_pApp->GetDesktop()->GetChildByID(kLevelDoneDialogID) : nullptr;
    if (!dialog) {
        // The message line has no switch, so toggleText is dropped on this path and only the
        // praise reaches the player.
        m_pGame->ShowMessage(text, 0);
        return;
    }
    // Either child may be absent: its text is then skipped and the dialog still opens.
    if (CNoltWnd* toggle = dialog->GetChildByID(kLevelDoneSwitchID))
        toggle->SetText(toggleText);
    if (CNoltWnd* praise = dialog->GetChildByID(kLevelDonePraiseID))
        praise->SetText(text);
    // Shown after both texts are set, so the dialog does not come up with the texts of an earlier
    // call.
    dialog->Show();
    dialog->FocusFirstChild();
}

// The string table and the scrambler are addresses inside the game object, valid as long as it
// lives. The lab, the lists, the physics world and the arc points are pointers read at each call,
// so a kept result does not follow a later change.
CStringTable* CGameLevelHost::GetStringTable() { return &m_pGame->m_StringTable; }
CLab* CGameLevelHost::GetLab() { return m_pGame->m_pLab; }
CScrambler* CGameLevelHost::GetScrambler() { return &m_pGame->m_Scrambler; }
CConnectorList* CGameLevelHost::GetConnectorList() { return m_pGame->m_pConnectorList; }
CClothList* CGameLevelHost::GetClothList() { return m_pGame->m_pClothList; }
CPhysicsWorld* CGameLevelHost::GetPhysicsWorld() { return m_pGame->m_pPhysicsWorld; }
// This is the same array that CQORGame::DrawLightning passes to BuildLightningArc for the overlay,
// so its points must not be relied on across a drawn frame.
CVec3Array* CGameLevelHost::GetArcPoints() { return m_pGame->m_pLightningPoints; }

// Returns 1 only if a list exists and its Add reports success; 0 stands for both a missing list
// and a refused text.
uint32_t CGameLevelHost::AddMessage(const char* text, BYTE noRepeat)
{
    CMessageList* list = m_pGame->GetMessageList();
    return list && list->Add(text, noRepeat) ? 1u : 0u;
}

// The game root, element bars, bar board and selection are filled by CQORGame::FindNamedObjects,
// which logs an object it can't find and stores null, so callers have to expect null here.
MO* CGameLevelHost::GetGameMO() { return m_pGame->m_pGameRoot; }
MO* CGameLevelHost::GetElementBarsMO() { return m_pGame->m_pElementBars; }
M3DObject* CGameLevelHost::GetBarBoard() { return m_pGame->m_pLevelBarBoard; }
CShader* CGameLevelHost::GetFuzeShader() { return m_pGame->m_pMatFuze; }
MO* CGameLevelHost::GetSelection() { return m_pGame->m_pSelection; }

BYTE CGameLevelHost::IsGameMode() { return m_pGame->m_bGameMode; }
// Answered from m_bLabGame, a separate flag from the m_bGameMode behind IsGameMode; one can't
// stand in for the other.
BYTE CGameLevelHost::IsGameInProgress() { return m_pGame->m_bLabGame; }
MO* CGameLevelHost::GetDragSourceRoot() { return m_pGame->m_pDragOrigin; }
// Only the pointer is kept, so null clears it, and a stored root must be replaced before it is
// destroyed.
void CGameLevelHost::SetDragSourceRoot(MO* root) { m_pGame->m_pDragOrigin = root; }
// Despite its name m_nLinkMode holds an element pointer. While it is set, DrawTargetLines draws a
// line from each selected element to the cursor in the editor; null ends that.
void CGameLevelHost::SetTargetChoiceElement(MO* element) { m_pGame->m_nLinkMode = element; }
void CGameLevelHost::SetDragState(int32_t state) { m_pGame->m_nZoneHandle = state; }
// The start time has no field of its own here: it goes into m_dLastActivityTime, and a later write
// to that field replaces it.
void CGameLevelHost::SetLevelStartTime(double gameTime) { m_pGame->m_dLastActivityTime = gameTime; }
void CGameLevelHost::SetPlacedPartsCount(int32_t count) { m_pGame->m_nElementCount = count; }
// The game keeps the score signed, the host hands it out unsigned. The bits survive the round
// trip: -1 reads as 4294967295, and setting that value stores -1 again.
uint32_t CGameLevelHost::GetRunningScore() { return static_cast<uint32_t>(m_pGame->m_nScore); }
void CGameLevelHost::SetRunningScore(uint32_t score) { m_pGame->m_nScore = static_cast<int32_t>(score); }
float CGameLevelHost::GetHammerReach() { return m_pGame->m_fHammerReach; }

// From here to the end the calls pass their arguments and results on unchanged, except
// CreateSteamJet, which converts both.
void CGameLevelHost::BuildPhysicsWorld() { m_pGame->BuildPhysicsWorld(); }
uint32_t CGameLevelHost::SaveEditorLab() { return m_pGame->SaveEditorLab(); }
int32_t CGameLevelHost::SaveGameLab() { return m_pGame->SaveGameLab(); }
void CGameLevelHost::PlayResultVoice(int32_t clip) { m_pGame->PlayResultVoice(clip); }
void CGameLevelHost::ReleaseSelection() { m_pGame->ReleaseSelection(); }
void CGameLevelHost::SwitchElementOnOff(MO* element) { m_pGame->SwitchElementOnOff(element); }
void CGameLevelHost::UpdateRobot(MO* element) { m_pGame->UpdateRobot(element); }
void CGameLevelHost::UpdateDirectionalForce(MO* element) { m_pGame->UpdateDirectionalForce(element); }
void CGameLevelHost::UpdateGravitySwitch(MO* element, int32_t gravityType)
{
    m_pGame->UpdateGravitySwitch(element, gravityType);
}
void CGameLevelHost::UpdatePocketLamp(MO* element) { m_pGame->UpdatePocketLamp(element); }
void CGameLevelHost::BuildLightningArc(float t, const D3DXVECTOR3& origin, CVec3Array* points)
{
    m_pGame->BuildLightningArc(t, origin, points);
}

M3DOMParticleEntry* CGameLevelHost::CreateCandleFlame(CTag* point, BYTE withCone)
{
    return m_pGame->CreateCandleFlame(point, withCone);
}
M3DOMParticleEntry* CGameLevelHost::CreateRocketExplosion(CTag* point) { return m_pGame->CreateRocketExplosion(point); }
M3DOMParticleEntry* CGameLevelHost::CreateRocketExhaust(CTag* point) { return m_pGame->CreateRocketExhaust(point); }
M3DOMParticleEntry* CGameLevelHost::CreateFuzeSparks(const D3DXVECTOR3& position)
{
    return m_pGame->CreateFuzeSparks(position);
}
M3DOMParticleEntry* CGameLevelHost::AttachFuzeSparks(CTag* point) { return m_pGame->AttachFuzeSparks(point); }
// The game answers this one with a record around the particle entry, so the entry is taken out
// here to give the level the same type as from the other effects.
M3DOMParticleEntry* CGameLevelHost::CreateSteamJet(MO* mo, const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                                                   uint32_t id)
{
    MOParticleRecord* record = m_pGame->CreateSteamJet(mo, position, direction, static_cast<int32_t>(id));
    // A null record stays a null entry, so the caller can tell that no jet was made.
    return record ? record->entry : nullptr;
}
M3DOMParticleEntry* CGameLevelHost::CreateGasStream(CTag* point) { return m_pGame->CreateGasStream(point); }
M3DOMParticleEntry* CGameLevelHost::CreateFlame(CTag* point) { return m_pGame->CreateFlame(point); }
M3DOMParticleEntry* CGameLevelHost::CreateExplosion(CTag* point) { return m_pGame->CreateExplosion(point); }
M3DOMParticleEntry* CGameLevelHost::CreateWindEffect(CTag* point) { return m_pGame->CreateWindEffect(point); }
M3DOMParticleEntry* CGameLevelHost::CreateBalloonBurst(CTag* point) { return m_pGame->CreateBalloonBurst(point); }
M3DOMParticleEntry* CGameLevelHost::CreateBrickBurst(MO* brick) { return m_pGame->CreateBrickBurst(brick); }
M3DOMParticleEntry* CGameLevelHost::CreateCannonSmoke(CTag* point) { return m_pGame->CreateCannonSmoke(point); }
M3DOMParticleEntry* CGameLevelHost::CreateContactSparks(CTag* point) { return m_pGame->CreateContactSparks(point); }
