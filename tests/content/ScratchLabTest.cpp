// Scratch: runs a scene described in the file named by SCRATCH_SCENE, with and without its solution lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "KindsBoard.h"
#include "scene/objects/M3DObjectList.h"
#include "scene/physics/FuzeCurve.h"

namespace {


// Plays a plain-text scene script on the test board and prints what happens, for experiments
// rather than for checks. Load turns the script into stmts and the run settings; Go then has Build
// replay those statements in file order on a cleared level, starts it, steps it and calls Report.
// The labels map ties the script's own names to placed elements and serves only while building, so
// a statement can refer only to elements placed above it. Whether the scene gets solved is
// printed, not asserted; only failed placements and unresolved references fail the test.
class ScratchLabTest : public kinds_board::KindsBoardTest {
protected:
    // Run length in board steps, 100 to a second: "time 3" gives 300. If both "time" and "steps"
    // appear, the later line wins.
    int steps = 1000;
    int gravity = 0;

    struct Stmt {
        std::vector<std::string> w;
        bool sol = false;
        std::string line;
    };
    std::vector<Stmt> stmts;

    void Load(const char* path)
    {
        std::ifstream in(path);
        std::string line;
        bool sol = false;
        while (std::getline(in, line)) {
            std::istringstream ws(line);
            Stmt st;
            std::string w;
            while (ws >> w)
                st.w.push_back(w);
            // A blank line gives no words, so the empty test must come before w[0][0] is read. A
            // '#' opens a comment only as the first character of the line's first word.
            if (st.w.empty() || st.w[0][0] == '#')
                continue;
            // The marker itself is not stored; every statement after it belongs to the solution,
            // and nothing switches back.
            if (st.w[0] == "solution") {
                sol = true;
                continue;
            }
            st.sol = sol;
            st.line = line;
            // Settings take effect while loading, so they hold for both runs even when written
            // below "solution". They are stored as statements too, but Build has no branch for
            // them and passes over them.
            if (st.w[0] == "time")
                steps = std::atoi(st.w[1].c_str()) * 100;
            else if (st.w[0] == "gravity")
                gravity = st.w[1] == "moon" ? 1 : st.w[1] == "none" ? 2 : 0;
            else if (st.w[0] == "steps")
                steps = std::atoi(st.w[1].c_str());
            stmts.push_back(st);
        }
    }

    std::map<std::string, MO*> labels;

    // Resolves "label.point" at the first dot: "lamp.Power" is the point Power of the element
    // labelled lamp. An unknown label or point fails the test and gives null, which callers must
    // check.
    CTag* PointOf(const std::string& ref)
    {
        const size_t dot = ref.find('.');
        MO* e = labels[ref.substr(0, dot)];
        EXPECT_NE(e, nullptr) << ref;
        if (!e)
            return nullptr;
        CTag* t = e->FindTagByName(ref.substr(dot + 1).c_str());
        EXPECT_NE(t, nullptr) << ref;
        return t;
    }

    void PlaceFrom(const std::vector<std::string>& w, bool locked)
    {
        // element|place label template at x y [turn n] [flip] [goal] [switch] [scale sx sy]
        MO* e = Place(w[2].c_str(), std::stof(w[4]), std::stof(w[5]));
        ASSERT_NE(e, nullptr) << w[2];
        labels[w[1]] = e;
        for (size_t i = 6; i < w.size(); ++i) {
            if (w[i] == "turn") {
                // The sign picks the direction and the size the number of turns: "turn -2" calls
                // TurnElement twice with 0. The ++i consumes the number so that it isn't read as
                // an option.
                const int n = std::atoi(w[++i].c_str());
                const BYTE dir = n > 0 ? 1 : 0;
                for (int k = 0; k < std::abs(n); ++k) {
                    game->TurnElement(e, dir);
                }
            } else if (w[i] == "flip") {
                game->FlipElement(e);
            } else if (w[i] == "goal") {
                e->GOAL = 1;
            } else if (w[i] == "switch") {
                game->SwitchElementOnOff(e);
            } else if (w[i] == "scale") {
                // Overwrites the scale outright, including the negative x that an earlier "flip"
                // leaves.
                e->SCAL.x = std::stof(w[++i]);
                e->SCAL.y = std::stof(w[++i]);
            }
        }
        (void)locked;
        e->SyncTarget();
        world->Refresh(nullptr);
        level->CreateElementEffects(level->m_pElementsRoot);
    }

    void Fuze(const std::vector<std::string>& w)
    {
        std::vector<D3DXVECTOR3> pts;
        for (size_t i = 1; i < w.size(); ++i) {
            if (w[i] == "->")
                continue;
            // A word is a point reference if it has a dot and starts with neither a digit nor a
            // minus, so "-0.5" is a coordinate while ".5" would be looked up as a label.
            // Coordinates come in pairs.
            if (w[i].find('.') != std::string::npos && !std::isdigit(w[i][0]) && w[i][0] != '-') {
                CTag* t = PointOf(w[i]);
                if (t)
                    pts.push_back(t->position);
            } else {
                pts.push_back(D3DXVECTOR3(std::stof(w[i]), std::stof(w[i + 1]), 0));
                ++i;
            }
        }
        MO* f = Place("tmo_fuze", 0, 0);
        // The fuze needs one key per point; clones of the first are appended, so five points add
        // three to the shipped two.
        while (f->GetChildCount() < static_cast<int>(pts.size())) {
            MO* key = manager->CloneMO(f->GetChild(0), world);
            f->AddChild(key);
        }
        for (size_t k = 0; k < pts.size(); ++k) {
            MO* key = f->GetChild(static_cast<int>(k));
            key->POS = pts[k];
            key->POS.z = 0;
            key->m_bRelativePosition = 0;
        }
        world->Refresh(nullptr);
    }

    void Build(bool withSolution)
    {
        level->Clear();
        level->m_bSolved = 0;
        level->m_nGravityType = gravity;
        labels.clear();
        for (const Stmt& st : stmts) {
            if (st.sol && !withSolution)
                continue;
            const std::vector<std::string>& w = st.w;
            if (w[0] == "element" || w[0] == "place") {
                PlaceFrom(w, !st.sol);
            } else if (w[0] == "target") {
                labels[w[1]]->m_pLinkedMO = labels[w[2]];
            } else if (w[0] == "switch") {
                game->SwitchElementOnOff(labels[w[1]]);
            } else if (w[0] == "connect") {
                world->Refresh(nullptr);
                world->Update();
                CTag* ta = PointOf(w[2]);
                CTag* tb = PointOf(w[3]);
                // A failed assertion leaves Build at once, skipping the remaining statements, but
                // Go still carries on.
                ASSERT_TRUE(ta && tb) << st.line;
                ta->connected = tb;
                tb->connected = ta;
                // Counts ends, not links, hence two per connection.
                level->m_nConnectionEnds += 2;
            } else if (w[0] == "fuze") {
                // Fuze copies point positions, so earlier placements must have reached the points
                // first.
                world->Refresh(nullptr);
                world->Update();
                Fuze(w);
            }
        }
        world->Refresh(nullptr);
        world->Update();
        level->CreateElementEffects(level->m_pElementsRoot);
    }

    void Report(const char* title)
    {
        if (std::getenv("SCRATCH_TAGS")) {
            M3DObjectList* objects = world->GetObjectList();
            for (int n = 0; n < objects->GetCount(); ++n) {
                M3DObject* o = objects->GetAt(n);
                for (int i = 0; i < o->GetTagCount(); ++i) {
                    CTag* t = o->GetTag(i);
                    MO* owner = o->m_pOwner;
                    std::printf("    tag %-12s of %-28s at %6.3f %6.3f dir %5.2f %5.2f\n", t->name,
                                owner ? owner->NAME : "?", t->position.x, t->position.y, t->direction.x,
                                t->direction.y);
                }
            }
        }
        std::printf("== %s: goals %d / %d\n", title, level->m_nGoalsReached, level->m_nGoalsRequired);
        for (int i = 0; i < level->m_pElementsRoot->GetChildCount(); ++i) {
            MO* e = level->m_pElementsRoot->GetChild(i);
            std::printf("  %2d %-26s pos %6.2f %6.2f rot %5.2f valf %5.2f valn %d goal %d/%d ev %d tg %d\n", i,
                        e->NAME, e->POS.x, e->POS.y, e->ROT.z, e->VALF, e->VALN, e->GOAL, e->m_pLinkedMO ? 1 : 0,
                        e->m_bEventGoalReached, e->m_bTargetGoalReached);
            for (int k = 0; k < e->GetChildCount(); ++k) {
                MO* c = e->GetChild(k);
                if (c->m_vAngularVelocity.z != 0.0f || c->m_vAngularVelocity.x != 0.0f)
                    std::printf("       child %-24s w %6.2f %6.2f valf %5.2f\n", c->NAME, c->m_vAngularVelocity.x,
                                c->m_vAngularVelocity.z, c->VALF);
            }
        }
    }

    void Go(bool withSolution)
    {
        Build(withSolution);
        Start();
        int solvedAt = -1;
        const int every = std::atoi(std::getenv("SCRATCH_EVERY") ? std::getenv("SCRATCH_EVERY") : "0");
        for (int i = 0; i < steps; ++i) {
            world->Update();
            Run(1);
            // Keeps the first step at which the counts match, or -1; the run still goes on to its
            // full length.
            if (solvedAt < 0 && level->m_nGoalsReached == level->m_nGoalsRequired)
                solvedAt = i;
            if (every > 0 && i % every == 0)
                Report(("step " + std::to_string(i)).c_str());
        }
        std::printf("solved at step %d\n", solvedAt);
        Report(withSolution ? "with solution" : "without solution");
        level->StartStop();
    }
};

TEST_F(ScratchLabTest, Scene)
{
    const char* path = std::getenv("SCRATCH_SCENE");
    if (!path)
        GTEST_SKIP();
    Load(path);
    Go(true);
    // Setting the variable to anything, even nothing, leaves out the comparison run.
    if (!std::getenv("SCRATCH_ONLY"))
        Go(false);
}

}  // namespace
