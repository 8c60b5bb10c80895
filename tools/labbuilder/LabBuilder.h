// Building labs: every experiment source set up on the board of a session in the editor (its locked scene,
// its bar, its head) and written into the lab store with the level's stream writer; the lab saved as the
// game saves it.
#pragma once

#include <string>
#include <vector>

#include "ExperimentSource.h"

class CMemoryChunk;

namespace labkit {

class CLabSession;

// The experiment's board in the editor, written into the chunk. False with a "file:line: ..." message.
bool BuildExperiment(CLabSession& session, const labsource::Experiment& experiment, CMemoryChunk* chunk,
                     std::string& error);

// Reads the sources, builds them in their order and saves "data/labs/<labName>.kvl" of the session's
// game tree. The first experiment is unlocked, the others wait for the one before them.
bool BuildLab(CLabSession& session, const std::string& labName, const std::vector<std::string>& sources,
              std::string& error);

}  // namespace labkit
