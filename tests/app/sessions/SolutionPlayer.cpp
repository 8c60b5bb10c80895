#include "SolutionPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "LabBoard.h"
#include "app/DlgLevelDone.h"
#include "app/DlgMemoBox.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/M3DObject.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/objects/MO.h"
#include "scene/physics/ConnectorList.h"
#include "testing/InputTesting.h"

namespace sessions {
namespace {

using labsource::Action;
using labsource::Experiment;
using labsource::PointText;

// A point of the board that no experiment the session plays covers.
const D3DXVECTOR2 kEmptyBoard(0.0f, 1.5f);
// Frames a player's hand rests where it is about to press: the game decides only at intervals whether
// the carried part may go down there.
const int kHandRest = 30;
// Frames between two presses of a player: longer than the double-click time of the input.
const int kPressGap = 20;
// The game takes a connection point under the cursor within 0.125 of it, but not at its very centre: the
// spots around a point the session tries, nearest first, as a player moves the mouse a little until the
// point's element lights up under it.
const float kPointRings[] = {0.03f, 0.06f, 0.09f};
// The spots of a bar entry: its centre first, then around it, until one shows the entry itself under the
// cursor.
const float kEntryRings[] = {0.0f, 0.06f, 0.12f, 0.18f};
const int kSpotsPerRing = 8;

CNoltWnd* Memo(WatchedApp& app) { return &app.m_DlgMemoBox; }
CNoltWnd* LevelDone(WatchedApp& app) { return &app.m_DlgLevelDone; }

// Whether a part of the template lies on the board mirrored.
bool HoldsFlipped(MO* elements, const std::string& templateName)
{
    for (int i = 0; elements && i < elements->GetChildCount(); ++i) {
        MO* e = elements->GetChild(i);
        if (templateName == e->NAME && e->SCAL.x < 0.0f)
            return true;
    }
    return false;
}

// The element under the window's pixel, as the game's pick ray finds it; null over none.
MO* ElementAt(WatchedApp& app, const POINT& at)
{
    D3DXVECTOR3 origin(0, 0, 0), direction(0, 0, 1);
    app.GetRenderer()->GetPickRay(app.m_pCamera, at.x, at.y, &origin, &direction);
    M3DObject* picked = app.m_pM3DOManager->GetSceneWorld()->GetObjectList()->Pick(&origin, &direction);
    return picked && picked->m_pOwner ? picked->m_pOwner->FindByBks(1) : nullptr;
}

// A pixel at one of the spots around the centre where the element shows under the cursor; the spots lie
// in the centre's plane, or in the cursor's plane (z = 0) on the board.
template <size_t kRings>
bool SpotOn(WatchedApp& app, MO* element, D3DXVECTOR3 centre, bool onBoard, const float (&rings)[kRings], POINT* at)
{
    if (onBoard)
        centre.z = 0.0f;
    for (size_t ring = 0; element && ring < kRings; ++ring) {
        for (int i = 0; i < kSpotsPerRing; ++i) {
            const float angle = static_cast<float>(i) * 6.2831853f / kSpotsPerRing;
            const D3DXVECTOR3 spot =
                centre + D3DXVECTOR3(rings[ring] * std::cos(angle), rings[ring] * std::sin(angle), 0);
            const POINT pixel = PlayerSession::Project(app, spot);
            if (ElementAt(app, pixel) == element) {
                *at = pixel;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::vector<Experiment> ShippedExperiments(const std::string& lab)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(NOLT_LAB_SOURCES) + "/" + lab))
        if (entry.path().extension() == ".txt")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::vector<Experiment> experiments;
    for (const std::string& file : files) {
        Experiment experiment;
        std::string error;
        EXPECT_TRUE(labsource::LoadExperiment(file, experiment, error)) << error;
        experiments.push_back(experiment);
    }
    return experiments;
}

Target SolutionPlayer::BarEntry(const std::string& templateName)
{
    return [templateName](WatchedApp& app, POINT* at) {
        MO* bar = app.m_pGame->m_pLevel->m_pBarRoot;
        MO* entry = bar ? bar->FindByName(templateName.c_str(), 0) : nullptr;
        M3DObject* object = entry ? entry->GetO(0) : nullptr;
        return object && SpotOn(app, entry, object->m_vWorldPos, false, kEntryRings, at);
    };
}

Target SolutionPlayer::Board(float x, float y)
{
    return [x, y](WatchedApp& app, POINT* at) {
        *at = Project(app, D3DXVECTOR3(x, y, 0.0f));
        return true;
    };
}

Target SolutionPlayer::ContextButton(const char* name)
{
    return [name](WatchedApp& app, POINT* at) {
        MO* menu = app.m_pGame->m_pContextMenu;
        return menu && menu->m_bVisible && PointOf(app, menu->FindByName(name, 0), at);
    };
}

void SolutionPlayer::WaitForExperiment(const Experiment& experiment, int32_t level)
{
    WaitFor("experiment " + experiment.name, [level](WatchedApp& app) {
        return !app.m_pGame->m_bStartScreen && app.m_pGame->m_nLevelID == level && app.m_DlgMemoBox.IsVisible();
    });
    Wait(30);
    Click(Child(Memo, CDlgMemoBox::kCloseID));
    Wait(30);
}

void SolutionPlayer::Solve(const Experiment& experiment, int32_t level, std::vector<std::string>* solved,
                           const std::string& shotPrefix, bool compareDone)
{
    const std::string number = std::to_string(level + 1);
    WaitForExperiment(experiment, level);
    PlaySolution(experiment);
    Shot(shotPrefix + number + "_placed");
    // The score the board's counter shows before the run; a solved run adds the time left and the bonus.
    auto scoreBefore = std::make_shared<int32_t>(0);
    Check([scoreBefore](WatchedApp& app) { *scoreBefore = app.m_pGame->m_nScore; });
    Click(SceneObject("mo_switch_start_stop"));
    WaitFor(
        "the level-done dialog of " + experiment.name, [](WatchedApp& app) { return app.m_DlgLevelDone.IsVisible(); },
        RunFrames(experiment));
    Wait(30);
    Check([solved, &experiment, scoreBefore](WatchedApp& app) {
        if (app.m_DlgLevelDone.IsVisible() && app.m_pGame->m_pLevel->m_bSolved)
            solved->push_back(experiment.name);
        EXPECT_GT(app.m_pGame->m_nScore, *scoreBefore)
            << experiment.name << ": the solved run added nothing to the score; time left "
            << app.m_pGame->m_pLevel->m_dTimeLeft << " bonus " << app.m_pGame->m_pLevel->m_nBonus;
    });
    if (compareDone) {
        ShotMatches(shotPrefix + number + "_done", [](WatchedApp& app) {
            RECT area = Around(&app.m_DlgLevelDone, 0);
            area.top += (area.bottom - area.top) * 9 / 20;
            return area;
        });
    } else {
        Shot(shotPrefix + number + "_done");
    }
    Click(Child(LevelDone, CDlgLevelDone::kNextID));
}

void SolutionPlayer::PlaySolution(const Experiment& experiment)
{
    // The n-th element or fuze of the scene is the n-th element of the board the lab's experiment loads.
    Check([this, &experiment](WatchedApp& app) {
        m_pLabels->clear();
        MO* elements = app.m_pGame->m_pLevel->m_pElementsRoot;
        int n = 0;
        for (const Action& a : experiment.scene) {
            if (a.kind != Action::kElement && a.kind != Action::kFuze)
                continue;
            MO* element = n < elements->GetChildCount() ? elements->GetChild(n) : nullptr;
            ++n;
            if (a.kind == Action::kElement && element && a.templateName == element->NAME)
                (*m_pLabels)[a.label] = element;
            else if (a.kind == Action::kElement)
                ADD_FAILURE() << labsource::Where(experiment, a.line, "the board does not hold this element");
        }
    });
    for (const Action& action : experiment.solution) {
        switch (action.kind) {
            case Action::kPlace:
                Place(experiment, action);
                break;
            case Action::kConnect:
                Connect(experiment, action);
                break;
            case Action::kFuze:
                LayFuze(experiment, action);
                break;
            default:
                ADD_FAILURE() << labsource::Where(experiment, action.line, "a statement the session does not play");
                break;
        }
    }
}

void SolutionPlayer::Place(const Experiment& experiment, const Action& action)
{
    if (action.turn != 0) {
        ADD_FAILURE() << labsource::Where(experiment, action.line, "the session does not turn parts");
        return;
    }
    Drag(BarEntry(action.templateName), Board(action.x, action.y));
    // The part rides on the cursor until a click puts it down.
    Click(Board(action.x, action.y));
    if (action.flip) {
        // The cursor rests on the part: its context menu opens.
        Wait(30);
        Click(ContextButton("mo_button_context_flip"));
        // The flipped part stays selected until a click on the empty board lets it go.
        Click(Board(kEmptyBoard.x, kEmptyBoard.y));
    }
    Check([this, &experiment, action](WatchedApp& app) {
        EXPECT_EQ(app.m_pGame->m_pSelection->GetChildCount(), 0)
            << labsource::Where(experiment, action.line, "the part was not put down");
        MO* elements = app.m_pGame->m_pLevel->m_pElementsRoot;
        if (action.flip) {
            EXPECT_TRUE(HoldsFlipped(elements, action.templateName))
                << labsource::Where(experiment, action.line, "the part was not put down flipped");
        }
        // The part put down is the last of its template on the board.
        MO* placed = nullptr;
        for (int i = 0; i < elements->GetChildCount(); ++i)
            if (action.templateName == elements->GetChild(i)->NAME)
                placed = elements->GetChild(i);
        (*m_pLabels)[action.label] = placed;
    });
}

void SolutionPlayer::TakeFromBar(const Experiment& experiment, int line, const std::string& templateName)
{
    Click(BarEntry(templateName));
    Check([&experiment, line, templateName](WatchedApp& app) {
        MO* selection = app.m_pGame->m_pSelection;
        MO* carried = selection->GetChildCount() == 1 ? selection->GetChild(0) : nullptr;
        EXPECT_TRUE(carried && templateName == carried->NAME)
            << labsource::Where(experiment, line, "no " + templateName + " rides on the cursor");
    });
}

void SolutionPlayer::PressOnce(int button)
{
    Press(button, 1);
    Wait(kPressGap);
}

void SolutionPlayer::PointAt(const Experiment& experiment, int line, const labsource::PointRef& ref)
{
    auto labels = m_pLabels;
    auto pointOf = [labels, ref](MO** element) {
        auto found = labels->find(ref.label);
        *element = found == labels->end() ? nullptr : found->second;
        return labkit::CLabBoard::FindPoint(*element, ref.point, ref.index);
    };
    MoveTo([pointOf](WatchedApp& app, POINT* at) {
        MO* element = nullptr;
        CTag* point = pointOf(&element);
        return point && SpotOn(app, element, point->position, true, kPointRings, at);
    });
    Wait(kHandRest);
    Check([pointOf, &experiment, line, ref](WatchedApp& app) {
        MO* element = nullptr;
        CTag* point = pointOf(&element);
        EXPECT_TRUE(point && app.m_pGame->m_pHoveredElement == element)
            << labsource::Where(experiment, line, "the cursor is not on the point " + PointText(ref));
    });
}

void SolutionPlayer::Connect(const Experiment& experiment, const Action& action)
{
    TakeFromBar(experiment, action.line, labsource::DummyOf(action.connector));
    PointAt(experiment, action.line, action.a);
    PressOnce(0);
    auto labels = m_pLabels;
    Check([labels, &experiment, action](WatchedApp& app) {
        CConnector* laid = app.m_pGame->m_pConnection;
        CTag* a = labkit::CLabBoard::FindPoint((*labels)[action.a.label], action.a.point, action.a.index);
        EXPECT_TRUE(laid && a && laid->m_pTagA == a)
            << labsource::Where(experiment, action.line, "the first end was not fixed at " + PointText(action.a));
    });
    PointAt(experiment, action.line, action.b);
    PressOnce(0);
    Check([labels, &experiment, action](WatchedApp& app) {
        CTag* a = labkit::CLabBoard::FindPoint((*labels)[action.a.label], action.a.point, action.a.index);
        CTag* b = labkit::CLabBoard::FindPoint((*labels)[action.b.label], action.b.point, action.b.index);
        EXPECT_TRUE(a && b && a->connected == b && !app.m_pGame->m_pConnection)
            << labsource::Where(experiment, action.line, "the connection to " + PointText(action.b) + " was not laid");
    });
    // While the bar holds more of the kind, the dummy rides on for the next one: the right button lets it
    // go.
    Then([](WatchedApp& app) {
        if (app.m_pGame->m_pSelection->GetChildCount() > 0)
            platform::testing::InjectMouseButton(1, true);
        return true;
    });
    Then([](WatchedApp&) {
        platform::testing::InjectMouseButton(1, false);
        return true;
    });
    Wait(kPressGap);
    Check([&experiment, action](WatchedApp& app) {
        EXPECT_EQ(app.m_pGame->m_pSelection->GetChildCount(), 0)
            << labsource::Where(experiment, action.line, "the dummy still rides on the cursor");
    });
}

void SolutionPlayer::LayFuze(const Experiment& experiment, const Action& action)
{
    auto before = std::make_shared<int>(0);
    Check([before](WatchedApp& app) { *before = app.m_pGame->m_pLevel->m_pElementsRoot->GetChildCount(); });
    TakeFromBar(experiment, action.line, "tmo_fuze_dummy");
    auto labels = m_pLabels;
    for (const labsource::FuzePoint& p : action.fuze) {
        if (p.isPoint) {
            // A fuze's end lies on the connection point itself.
            MoveTo([labels, p](WatchedApp& app, POINT* at) {
                CTag* point = labkit::CLabBoard::FindPoint((*labels)[p.ref.label], p.ref.point, p.ref.index);
                if (point)
                    *at = Project(app, D3DXVECTOR3(point->position.x, point->position.y, 0.0f));
                return point != nullptr;
            });
        } else {
            MoveTo(Board(p.x, p.y));
        }
        Wait(kHandRest);
        PressOnce(0);
    }
    // The right button ends the laying.
    PressOnce(1);
    Check([before, &experiment, action](WatchedApp& app) {
        MO* elements = app.m_pGame->m_pLevel->m_pElementsRoot;
        MO* fuze = elements->GetChildCount() == *before + 1 ? elements->GetChild(*before) : nullptr;
        EXPECT_TRUE(fuze && std::strcmp(fuze->NAME, "tmo_fuze") == 0 &&
                    static_cast<size_t>(fuze->GetChildCount()) >= action.fuze.size())
            << labsource::Where(experiment, action.line, "the fuze was not laid through all its points");
        EXPECT_EQ(app.m_pGame->m_pSelection->GetChildCount(), 0)
            << labsource::Where(experiment, action.line, "the fuze dummy still rides on the cursor");
    });
}

}  // namespace sessions
