// CDlgLevelDone: shown when the player has reached every goal of an experiment of a lab game. It offers
// the next experiment (child 1), a run again (2), a quit to the start screen after a question (3), and a
// switch between the player's own solution and the stored one (5); child 4 holds the praise line.
#pragma once

#include "app/DlgSkinWood.h"

class CQORApp;

class CDlgLevelDone : public CDlgSkinWood {
    NOLT_DECLARE_CLASS(CDlgLevelDone)

public:
    static constexpr int32_t kNextID = 1;
    static constexpr int32_t kAgainID = 2;
    static constexpr int32_t kQuitID = 3;
    static constexpr int32_t kPraiseID = 4;
    static constexpr int32_t kSwitchID = 5;
    // The game's pending action while the exit question is open.
    static constexpr int32_t kPendingExit = 8;

    CDlgLevelDone();

    void OnNotify(int32_t id, int32_t code) override;

    // The window ID of the last exit question the dialog opened (one for the class; 0 at start).
    static int32_t GetQuestionID() { return s_nQuestionID; }

private:
    void RunAgain(CQORApp* app);
    void AskExit(CQORApp* app);
    void SwitchSolutions(CQORApp* app);
    void SetLever(CQORApp* app, float angle);

    static int32_t s_nQuestionID;
};
