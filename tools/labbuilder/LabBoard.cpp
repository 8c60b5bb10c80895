// CLabBoard: statements of a source carried out with the game's own operations.
#include "LabBoard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "LabSession.h"
#include "app/QORApp.h"
#include "game/Game.h"
#include "game/MessageList.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMTagTypeList.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/MO.h"
#include "scene/physics/ConnectorList.h"

using labsource::Action;
using labsource::ConnectorKind;
using labsource::Experiment;

namespace labkit {

namespace {

// Carries out the statements of a source one at a time on the session's board: Apply picks the
// handler by the statement's kind, and a handler that refuses returns false with its reason in
// error. Scene elements are cloned straight from the template world, while parts, connectors and
// fuzes go through the game's own input: a bar entry is pressed, the cursor moved, and further
// presses put down what is carried. Placed elements are kept by label in one map, where later
// statements find them, so a statement must follow those that place what it names. A press reports
// nothing, so handlers read its outcome from the game's state.
constexpr BYTE kMayFlip = 0x80;
constexpr BYTE kMayTurn = 0x40;
constexpr BYTE kMayBeGoal = 0x20;
constexpr BYTE kMaySwitch = 0x10;
constexpr int kKindZone = 8;
constexpr float kCursorHeight = -10.0f;
constexpr double kHandTime = 0.5;
constexpr float kOffCentre = 0.01f;
// 3D objects of this value (goal zones) overlap anything.
constexpr float kOverlapExcluded = 3.0f;

const char* KindName(ConnectorKind kind)
{
    return kind == ConnectorKind::kBelt ? "belt" : kind == ConnectorKind::kRope ? "rope" : "cable";
}

// The n-th point of the name in the subtree; n counts down as points of the name are passed.
CTag* PointIn(MO* mo, const std::string& name, int& n)
{
    // The name is compared first, so n drops only on a match, and the recursion shares one
    // counter. Asked for the third "a" where this element's own parts hold two, n goes from 3 to 1
    // here and the first "a" among the children makes it 0. An n below 1 never reaches 0 and gives
    // null.
    for (M3DObject* o : mo->GetOs())
        for (int i = 0; i < o->GetTagCount(); ++i)
            if (name == o->GetTag(i)->name && --n == 0)
                return o->GetTag(i);
    for (MO* child : mo->GetChildren())
        if (CTag* found = PointIn(child, name, n))
            return found;
    return nullptr;
}

// The last message of the message line, for the reasons of a refusal.
std::string LastMessage(CQORGame* game)
{
    CMessageList* list = game->GetMessageList();
    return list && list->GetCount() > 0 && list->GetAt(list->GetCount() - 1)->pText
               ? list->GetAt(list->GetCount() - 1)->pText
               : "";
}

// The first element put before this one that it overlaps, as the editor's drop test finds it; null when
// none.
MO* OverlappedBy(M3DOMWorld* world, MO* elements, MO* placed)
{
    // The caller has just moved, turned or flipped the element, so positions are brought up to
    // date before they are compared.
    world->Refresh(nullptr);
    world->Update();
    // The placed element is already a child of this root and must be skipped, or it would be
    // tested against itself.
    for (MO* other : elements->GetChildren())
        if (other != placed && world->SubtreesOverlap(placed, other, kOverlapExcluded))
            return other;
    return nullptr;
}

}  // namespace

MO* CLabBoard::BarRoot() const
{
    CQORGame* game = m_Session.Game();
    return game->m_bGameMode ? m_Session.Level()->m_pBarRoot : game->m_pElementBars;
}

// Null for a label not in the map. FindPoint accepts that null, so an unknown label in a
// connection or fuze ends as a missing point with a message.
MO* CLabBoard::Labelled(const std::string& label) const
{
    auto found = m_Labels.find(label);
    return found == m_Labels.end() ? nullptr : found->second;
}

// n is a copy, so the countdown in PointIn leaves the index in the caller's statement unchanged.
CTag* CLabBoard::FindPoint(MO* element, const std::string& name, int n)
{
    return element ? PointIn(element, name, n) : nullptr;
}

bool CLabBoard::Apply(const Experiment& e, const Action& a, std::string& error)
{
    switch (a.kind) {
        case Action::kElement:
            return PutElement(e, a, error);
        case Action::kPlace:
            return PlacePart(e, a, error);
        case Action::kTarget: {
            MO* element = Labelled(a.label);
            MO* zone = Labelled(a.zone);
            // The zone is found by its label, so its own element statement has to come earlier in
            // the scene.
            if (!zone || zone->ID != kKindZone) {
                error = labsource::Where(e, a.line, "'" + a.zone + "' is no goal zone (tmo_zone)");
                return false;
            }
            element->m_pLinkedMO = zone;
            return true;
        }
        case Action::kSwitch:
            return Switch(e, a, error);
        case Action::kConnect:
            return Connect(e, a, error);
        case Action::kFuze:
            return LayFuze(e, a, error);
    }
    return false;
}

bool CLabBoard::BindScene(const Experiment& e, std::string& error)
{
    MO* elements = m_Session.Level()->m_pElementsRoot;
    int n = 0;
    for (const Action& a : e.scene) {
        // Only these two kinds are matched with a child of the elements root, so n must not move
        // for the others: element, target, fuze, element are checked against children 0, 1 and 2,
        // with the target passed over.
        if (a.kind != Action::kElement && a.kind != Action::kFuze)
            continue;
        MO* placed = elements->GetChild(n++);
        const char* expected = a.kind == Action::kFuze ? "tmo_fuze" : a.templateName.c_str();
        if (!placed || std::strcmp(placed->NAME, expected) != 0) {
            error =
                labsource::Where(e, a.line, "the lab's experiment does not hold this element where its source has it");
            return false;
        }
        // A fuze is checked by name and uses up its index, but it has no label to enter.
        if (a.kind == Action::kElement)
            m_Labels[a.label] = placed;
    }
    return true;
}

bool CLabBoard::PutElement(const Experiment& e, const Action& a, std::string& error)
{
    CQORGame* game = m_Session.Game();
    M3DOMWorld* world = m_Session.World();
    MO* source = m_Session.Manager()->GetTemplateWorld()->FindMO(a.templateName.c_str());
    if (!source || !source->BKS) {
        error = labsource::Where(e, a.line, "no element template '" + a.templateName + "'");
        return false;
    }
    // Each permission is one bit of the template's VALB: 0xC0 would allow turning and flipping but
    // neither goal nor switch. Only what the statement asks for is tested, and the first refusal
    // in this order is the one reported.
    const BYTE bits = static_cast<BYTE>(source->VALB);
    const char* refused = (a.turn && !(bits & kMayTurn))          ? "this part cannot be turned"
                          : (a.flip && !(bits & kMayFlip))        ? "this part cannot be flipped"
                          : (a.goal && !(bits & kMayBeGoal))      ? "this part cannot be a goal"
                          : (a.switched && !(bits & kMaySwitch))  ? "this part cannot be switched"
                          : (a.scaled && source->ID != kKindZone) ? "only goal zones are scaled"
                                                                  : nullptr;
    // Refusing before the clone is made keeps a faulty statement from putting anything on the
    // board.
    if (refused) {
        error = labsource::Where(e, a.line, refused);
        return false;
    }
    MO* placed = m_Session.Manager()->CloneMO(source, world);
    placed->COUNT = 1;
    m_Session.Level()->m_pElementsRoot->AddChild(placed);
    placed->POS = D3DXVECTOR3(a.x, a.y, 0);
    placed->m_bRelativePosition = 0;
    placed->SyncTarget();
    placed->SetVisible(1);
    placed->SetHit(1);
    // The factors multiply the template's own scale and do not replace it: a scale of 2 with
    // scaleX 1.5 becomes 3. This has to happen before the overlap test below, which must see the
    // final size.
    if (a.scaled && placed->GetO(0)) {
        placed->GetO(0)->SCAL.x *= a.scaleX;
        placed->GetO(0)->SCAL.y *= a.scaleY;
    }
    world->Refresh(nullptr);
    m_Session.Level()->CreateElementEffects(m_Session.Level()->m_pElementsRoot);
    // The sign picks the direction and the size the number of steps: -2 makes two calls with 0, 3
    // makes three calls with 1. Turns come before the flip, as in PlacePart, because swapping the
    // two would in general give another pose.
    for (int i = 0; i < std::abs(a.turn); ++i)
        game->TurnElement(placed, a.turn > 0 ? 1 : 0);
    if (a.flip)
        game->FlipElement(placed);
    if (a.goal)
        game->ToggleGoal(placed);
    if (a.switched)
        game->SwitchElementOnOff(placed);
    // Tested last, since turning, flipping and switching can each change the space the element
    // takes up.
    if (MO* other = OverlappedBy(world, m_Session.Level()->m_pElementsRoot, placed)) {
        for (const auto& label : m_Labels)
            if (label.second == other)
                error = labsource::Where(
                    e, a.line, "'" + a.label + "' overlaps '" + label.first + "': the editor would refuse it");
        // An overlapped fuze has no label, so the loop can end without a match and this general
        // message steps in. The test relies on error being empty when the method is entered.
        if (error.empty())
            error = labsource::Where(e, a.line, "it overlaps another element");
        return false;
    }
    m_Labels[a.label] = placed;
    return true;
}

std::string CLabBoard::DescribePoints(const std::string& templateName)
{
    M3DOMWorld* world = m_Session.World();
    MO* source = m_Session.Manager()->GetTemplateWorld()->FindMO(templateName.c_str());
    if (!source)
        return "";
    MO* element = m_Session.Manager()->CloneMO(source, world);
    m_Session.Level()->m_pElementsRoot->AddChild(element);
    // At the origin the position of a point equals its offset from the element, so it can be
    // printed without subtracting anything.
    element->POS = D3DXVECTOR3(0, 0, 0);
    element->m_bRelativePosition = 0;
    element->SyncTarget();
    world->Refresh(nullptr);
    world->Update();
    std::string text;
    std::vector<MO*> walk = {element};
    while (!walk.empty()) {
        MO* mo = walk.front();
        walk.erase(walk.begin());
        for (M3DObject* o : mo->GetOs()) {
            for (int i = 0; i < o->GetTagCount(); ++i) {
                const CTag* t = o->GetTag(i);
                char line[160];
                std::snprintf(line, sizeof line, "  %-15s %-9s at %6.3f %6.3f  (part %s)\n", t->name,
                              t->type ? t->type->name : "-", t->position.x, t->position.y, mo->NAME);
                text += line;
            }
        }
        std::vector<MO*> children;
        for (MO* child : mo->GetChildren())
            children.push_back(child);
        // Children go to the front of the list, which makes the walk depth-first: an element with
        // children A and B, where A has a child C, is visited as element, A, C, B. PointIn counts
        // in the same order, so the second line of a name is the point written with ":2".
        walk.insert(walk.begin(), children.begin(), children.end());
    }
    // The clone served only to be measured and must not stay on the board; the text already holds
    // copies of all it needs.
    m_Session.Level()->RemoveElement(m_Session.Level()->m_pElementsRoot, element);
    return text.empty() ? "  (no connection points)\n" : text;
}

void CLabBoard::CursorAt(float x, float y)
{
    // The line starts at z -10 and runs along +z, so it meets z = 0, where elements are put, at
    // the same x and y.
    m_Session.Game()->PlaceCursor(D3DXVECTOR3(x, y, kCursorHeight), D3DXVECTOR3(0, 0, 1));
    m_Session.World()->Refresh(nullptr);
}

void CLabBoard::Frame()
{
    CQORGame* game = m_Session.Game();
    // The player's hand takes its time between two presses: the game checks a drop only at intervals.
    m_Session.App()->m_dGameTime += kHandTime;
    m_Session.World()->Refresh(nullptr);
    m_Session.World()->Update();
    game->RenderFuzes(m_Session.Level()->m_pElementsRoot, game->m_pMatFuze);
    // The verdict on the carried parts stays in m_pMatSelection, which PlacePart reads after a
    // refused drop.
    game->DecideSelectionMaterial();
}

// Null stands for a press on the board with no element under the cursor. The hover is set before
// the frame that precedes the press and cleared afterwards, so that it cannot leak into a later
// one. The result is true whatever the game did, so callers check the game's state instead.
bool CLabBoard::Press(MO* hovered)
{
    CQORGame* game = m_Session.Game();
    game->m_pHoveredElement = hovered;
    game->m_pHoveredMO = hovered;
    Frame();
    game->OnMouseInLevel(0);
    game->m_pHoveredElement = nullptr;
    game->m_pHoveredMO = nullptr;
    return true;
}

MO* CLabBoard::Carry(const std::string& templateName)
{
    CQORGame* game = m_Session.Game();
    // An earlier carry is ended first, otherwise its pieces would still be in the selection and
    // spoil the count of one below.
    EndCarry();
    MO* bar = BarRoot();
    MO* entry = bar ? bar->FindByName(templateName.c_str(), 0) : nullptr;
    // The search can return the root itself when its name matches, and the root is not a piece to
    // take.
    if (!entry || entry == bar)
        return nullptr;
    CursorAt(entry->POS.x, entry->POS.y);
    Press(entry);
    // The press worked only if exactly one piece hangs on the cursor and the game names this entry
    // as its origin.
    if (game->m_pSelection->GetChildCount() != 1 || game->m_pDragBarEntry != entry)
        return nullptr;
    return game->m_pSelection->GetChild(0);
}

void CLabBoard::EndCarry()
{
    CQORGame* game = m_Session.Game();
    game->CancelCarry();
    // What is still selected after the cancel goes back to the level; Switch relies on this to put
    // down the element it took up.
    if (game->m_pSelection->GetChildCount() > 0) {
        game->ReleaseSelection();
        m_Session.Level()->AddSelectionToLevel();
    }
    // Cleared so that the check in Carry cannot succeed on an entry left from an earlier carry.
    game->m_pDragOrigin = nullptr;
    game->m_pDragBarEntry = nullptr;
}

bool CLabBoard::PlacePart(const Experiment& e, const Action& a, std::string& error)
{
    CQORGame* game = m_Session.Game();
    MO* elements = m_Session.Level()->m_pElementsRoot;
    if (!Carry(a.templateName)) {
        error = labsource::Where(e, a.line, "the bar holds no " + a.templateName + " to place");
        return false;
    }
    CursorAt(a.x, a.y);
    for (int i = 0; i < std::abs(a.turn); ++i)
        game->ApplyToSelection(1, a.turn > 0 ? 1 : 0);
    if (a.flip)
        game->ApplyToSelection(2, 0);
    const int before = elements->GetChildCount();
    // The "-" is a marker: if it is still the last message after the press, the game gave no
    // reason of its own and one is worked out from the selection material.
    game->GetMessageList()->Add("-", 0);
    Press(nullptr);
    if (elements->GetChildCount() != before + 1) {
        // Message and material are read before EndCarry, whose calls into the game could change
        // them.
        const std::string told = LastMessage(game);
        const bool overlaps = game->m_pMatSelection != game->m_pMatSelectionValid;
        EndCarry();
        error = labsource::Where(e, a.line,
                                 "the game refuses this drop: " + (told != "-" ? told
                                                                   : overlaps
                                                                       ? "it overlaps another part or the board's edge"
                                                                       : "it lies outside the board"));
        return false;
    }
    // The new element is the last child: with 4 children before the drop it has index 4.
    MO* placed = elements->GetChild(before);
    EndCarry();
    m_Labels[a.label] = placed;
    ++m_nPlaced;
    return true;
}

// The player takes the part up and gives the switch command of its context menu.
bool CLabBoard::Switch(const Experiment& e, const Action& a, std::string& error)
{
    CQORGame* game = m_Session.Game();
    MO* element = Labelled(a.label);
    if (!element || !(element->VALB & kMaySwitch)) {
        error = labsource::Where(e, a.line, "'" + a.label + "' cannot be switched");
        return false;
    }
    if (element->FIXED) {
        error = labsource::Where(e, a.line, "'" + a.label + "' is locked: the player cannot take it up");
        return false;
    }
    // The command's effect is judged by whether this value changes, as nothing else here tells if
    // the game obeyed.
    const float before = element->VALF;
    // The command acts on the whole selection, so it is emptied first and holds just this element.
    // The second EndCarry puts the element back on the board, whether it was switched or not.
    EndCarry();
    game->PickUp(element);
    game->ApplyToSelection(3, 1);
    EndCarry();
    if (element->VALF == before) {
        error = labsource::Where(e, a.line,
                                 "the game does not switch '" + a.label +
                                     "' for the player here (in a lab game only the editor switches parts)");
        return false;
    }
    return true;
}

bool CLabBoard::Connect(const Experiment& e, const Action& a, std::string& error)
{
    CQORGame* game = m_Session.Game();
    MO* ends[2] = {Labelled(a.a.label), Labelled(a.b.label)};
    // Both points are looked up before anything is taken from the bar, so a wrong name ends the
    // statement with no carry to undo.
    CTag* points[2] = {FindPoint(ends[0], a.a.point, a.a.index), FindPoint(ends[1], a.b.point, a.b.index)};
    for (int i = 0; i < 2; ++i) {
        if (!points[i]) {
            const labsource::PointRef& r = i == 0 ? a.a : a.b;
            error = labsource::Where(e, a.line, "'" + r.label + "' has no point " + labsource::PointText(r));
            return false;
        }
    }
    if (!Carry(labsource::DummyOf(a.connector))) {
        error = labsource::Where(e, a.line, std::string("the bar holds no ") + KindName(a.connector) + " to lay");
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        Frame();
        // The game takes a point under the cursor only when the cursor lies off its very centre.
        CursorAt(points[i]->position.x + kOffCentre, points[i]->position.y);
        Press(ends[i]);
        // The first press must have opened a connection at the first point, the second must have
        // joined that point to the other. Checking after each press lets the message name the end
        // that failed.
        const bool laid = i == 0 ? game->m_pConnection && game->m_pConnection->m_pTagA == points[i]
                                 : points[0]->connected == points[1];
        if (!laid) {
            EndCarry();
            // After a refusal at the second point the connection begun at the first is still open
            // and has to be dropped too.
            game->AbortConnection();
            const labsource::PointRef& r = i == 0 ? a.a : a.b;
            error = labsource::Where(e, a.line,
                                     "the game does not lay the " + std::string(KindName(a.connector)) + " at " +
                                         labsource::PointText(r) +
                                         " (wrong kind of point, taken, out of reach or "
                                         "too near another point of the kind)");
            return false;
        }
    }
    EndCarry();
    // A connector counts as one unit, just like a placed piece.
    ++m_nPlaced;
    return true;
}

bool CLabBoard::LayFuze(const Experiment& e, const Action& a, std::string& error)
{
    CQORGame* game = m_Session.Game();
    MO* elements = m_Session.Level()->m_pElementsRoot;
    if (!Carry("tmo_fuze_dummy")) {
        error = labsource::Where(e, a.line, "the bar holds no fuze to lay");
        return false;
    }
    // However many points the fuze has, it must add exactly one child to the board; its keys are
    // children of the fuze itself.
    const int before = elements->GetChildCount();
    for (const labsource::FuzePoint& p : a.fuze) {
        float x = p.x, y = p.y;
        if (p.isPoint) {
            CTag* point = FindPoint(Labelled(p.ref.label), p.ref.point, p.ref.index);
            if (!point) {
                EndCarry();
                error =
                    labsource::Where(e, a.line, "'" + p.ref.label + "' has no point " + labsource::PointText(p.ref));
                return false;
            }
            x = point->position.x;
            y = point->position.y;
        }
        CursorAt(x, y);
        // No element is passed as hovered even at a connection point: the fuze is guided by the
        // cursor's position alone.
        Press(nullptr);
    }
    MO* fuze = elements->GetChildCount() == before + 1 ? elements->GetChild(before) : nullptr;
    // The right button ends the laying: the key that followed the cursor is dropped.
    Frame();
    game->OnMouseInLevel(1);
    EndCarry();
    // The null test must come first, as the others read the fuze. A fuze of three points needs at
    // least three children; with two, one of the presses was not accepted.
    if (!fuze || std::strcmp(fuze->NAME, "tmo_fuze") != 0 ||
        static_cast<size_t>(fuze->GetChildCount()) < a.fuze.size()) {
        error = labsource::Where(e, a.line, "the game does not lay this fuze (too long, points too close or refused)");
        return false;
    }
    ++m_nPlaced;
    return true;
}

}  // namespace labkit
