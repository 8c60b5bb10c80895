// CLabRunner: an experiment of a lab played headless as a lab game plays it: the lab loaded by the game,
// the experiment set up on the board, the solution of its source laid with the player's operations, the
// run started and stepped by the application at the fixed step until the goals are reached or the time
// allowance is spent.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ExperimentSource.h"
#include "LabBoard.h"

namespace labkit {

class CLabSession;

struct RunResult {
    int goalsRequired = 0;
    int goalsReached = 0;
    double seconds = 0.0;  // simulated time of the run
    bool solved = false;
    int score = 0;        // what a solved run adds to the score: the time left and the bar bonus
    std::string stopped;  // why the run ended
};

class CLabRunner {
public:
    explicit CLabRunner(CLabSession& session) : m_Session(session), m_Board(session) {}

    // Loads data/labs/<labName>.kvl through the game, as the start screen does.
    bool LoadLab(const std::string& labName, std::string& error);
    int ExperimentCount() const;
    std::string ExperimentName(int index) const;

    // Starts a lab game at the experiment and gives its source's labels to the loaded scene.
    bool Load(int index, const labsource::Experiment& source, std::string& error);
    // Lays the solution statements in order.
    bool PlaceSolution(const labsource::Experiment& source, std::string& error);
    // Starts the run as the start lever does.
    bool Start(std::string& error);
    // Steps the running experiment until it is solved or the seconds are spent; the watcher, when given,
    // sees the board after every step with the simulated time.
    RunResult Run(double seconds, const std::function<void(double)>& watcher = nullptr);
    // Stops the run: the board goes back to what it was before the start.
    void Stop();

    CLabBoard& Board() { return m_Board; }

private:
    CLabSession& m_Session;
    CLabBoard m_Board;
};

// The sources of a folder (*.txt), read; false with the first fault.
bool LoadSources(const std::string& folder, std::vector<labsource::Experiment>& out, std::string& error);

}  // namespace labkit
