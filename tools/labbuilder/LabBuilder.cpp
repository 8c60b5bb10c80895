// Building labs on the editor's board.
#include "LabBuilder.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "LabBoard.h"
#include "LabSession.h"
#include "app/QORApp.h"
#include "engine/script/Lab.h"
#include "engine/script/MemoryChunk.h"
#include "game/Game.h"
#include "scene/level/Level.h"
#include "scene/objects/M3DOMWorld.h"
#include "scene/objects/M3DOManager.h"
#include "scene/objects/MO.h"

using labsource::Action;
using labsource::Experiment;

namespace labkit {

namespace {

// Turns experiment sources into a saved lab. Each source is loaded, built on the session's one
// board in editor mode, written to its chunk of the lab and restored from there at once, with the
// states before and after compared. Since the experiments share that board, each build starts with
// a new experiment and a new label map. The first failure ends the work with its reason in error,
// and the lab is saved only after every source has passed.
constexpr const char* kLabOwner = "QOR";

bool FillBar(CLabSession& session, const Experiment& e, std::string& error)
{
    CQORLevel* level = session.Level();
    MO* offers = session.Game()->m_pElementBars;
    for (const labsource::BarEntry& entry : e.bar) {
        MO* offer = offers ? offers->FindByName(entry.templateName.c_str(), 0) : nullptr;
        // The name may also match the root of the bars, which is no offer; entries whose BKS is 2
        // are refused as well.
        if (!offer || offer == offers || offer->BKS == 2) {
            error = labsource::Where(e, entry.line, "the element bars offer no '" + entry.templateName + "'");
            return false;
        }
        MO* clone = session.Manager()->CloneMO(offer, session.World());
        level->RemoveBarBoard(clone);
        clone->COUNT = entry.count;
        clone->SetVisible(1);
        level->m_pBarRoot->AddChild(clone);
        if (!entry.switched)
            continue;
        // The bar keeps the state of its entries: the pieces are taken from it as they lie there.
        const float before = clone->VALF;
        session.Game()->SwitchElementOnOff(clone);
        // An unchanged value means the switch had no effect, so a "switched" entry the piece
        // cannot follow is reported and not silently dropped.
        if (clone->VALF == before) {
            error = labsource::Where(e, entry.line, "'" + entry.templateName + "' cannot be switched");
            return false;
        }
    }
    // Done once, after all the entries are in the bar.
    level->RebuildBar();
    return true;
}

// The name and state value of every placed element and bar entry, in order.
std::vector<std::string> States(CQORLevel* level)
{
    // These strings are both compared and shown in the message. Elements come before bar entries,
    // and to_string gives six decimals, so a state of 1 reads "1.000000" and smaller differences
    // go unnoticed.
    std::vector<std::string> states;
    for (MO* root : {level->m_pElementsRoot, level->m_pBarRoot})
        for (MO* mo : root->GetChildren())
            states.push_back(std::string(root == level->m_pBarRoot ? "the bar's " : "") + "'" + mo->NAME + "' (state " +
                             std::to_string(mo->VALF) + ")");
    return states;
}

}  // namespace

bool BuildExperiment(CLabSession& session, const Experiment& e, CMemoryChunk* chunk, std::string& error)
{
    CQORGame* game = session.Game();
    CQORLevel* level = session.Level();
    game->m_bStartScreen = 0;
    // With game mode off, BarRoot hands out the element bars, so connectors and fuzes of the scene
    // are taken from there and not from the experiment's own bar, which is filled later.
    game->m_bGameMode = 0;
    game->m_bLabGame = 0;
    level->NewExperiment();
    level->SetBackground(e.background);
    CLabBoard board(session);
    for (const Action& a : e.scene)
        if (!board.Apply(e, a, error))
            return false;
    if (!FillBar(session, e, error))
        return false;
    level->m_TaskText = e.task.c_str();
    level->m_nTimeAllowance = e.timeAllowance;
    level->m_nGravityType = e.gravity;
    if (level->SaveToStream(chunk) <= 0) {
        error = labsource::Where(e, 0, "the level stream could not be written");
        return false;
    }
    // What was written must read back on the board as it was built: every element and bar entry in its
    // place with its state.
    const std::vector<std::string> built = States(level);
    if (level->Restore(chunk) <= 0) {
        error = labsource::Where(e, 0, "the written level stream does not restore");
        return false;
    }
    const std::vector<std::string> restored = States(level);
    for (size_t i = 0; i < built.size(); ++i) {
        // The size test comes first so that a shorter restored list is reported and not read past
        // its end. The first entry that differs is the one named.
        if (i >= restored.size() || restored[i] != built[i]) {
            error = labsource::Where(e, 0,
                                     "the level stream does not keep " + built[i] +
                                         " as it was built (a state the level stream does not store)");
            return false;
        }
    }
    return true;
}

bool BuildLab(CLabSession& session, const std::string& labName, const std::vector<std::string>& sources,
              std::string& error)
{
    // Checked before Clear, so a bad name leaves the lab in memory as it was.
    if (!CLab::IsPlainName(labName.c_str())) {
        error = "'" + labName + "' is no plain lab name";
        return false;
    }
    CLab* lab = session.Game()->m_pLab;
    lab->Clear();
    std::set<std::string> names;
    for (const std::string& path : sources) {
        Experiment e;
        if (!labsource::LoadExperiment(path, e, error))
            return false;
        // The name inside the source counts, not the file's path: two files with the same
        // experiment name are refused before the second gets a chunk.
        if (!names.insert(e.name).second) {
            error = labsource::Where(e, 0, "a second experiment named '" + e.name + "' in the lab");
            return false;
        }
        CMemoryChunk* chunk = lab->AddExperiment(e.name.c_str());
        if (!BuildExperiment(session, e, chunk, error))
            return false;
        // The count already includes the experiment just added, so only the first one gets flag 1
        // and the later ones get 0.
        chunk->SetFlag(lab->GetExperimentCount() == 1 ? 1 : 0);
    }
    // Creates the missing parents too, and an existing directory is no error, so a lab can be
    // built repeatedly.
    std::filesystem::create_directories(lab->GetDirectory());
    CLabOwnerBlock owner{};
    owner.Set(kLabOwner, CQORGame::kProgramVersion, CQORGame::kLabFormat);
    if (lab->Save(labName.c_str(), &owner, sizeof owner, session.App()->GetLoaderKey()) == 0) {
        error = "the lab '" + labName + "' could not be saved";
        return false;
    }
    return true;
}

}  // namespace labkit
