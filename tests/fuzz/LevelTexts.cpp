// The two level-text tools of the game logic over arbitrary bytes: the first half of the input is the
// level stream of two lab entries, the second half the text file whose records replace their texts.
#include "FuzzFile.h"

#include "app/QORApp.h"
#include "engine/script/Lab.h"
#include "game/Game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One application object for the whole run, kept to the end of the process.
    static CQORApp* app = [] {
        CQORApp* made = new CQORApp();
        // A lab name that is no plain file name: the tools' saves are refused and write nothing.
        std::snprintf(made->LabNameEditor, sizeof made->LabNameEditor, "%s", "no/save");
        return made;
    }();
    CQORGame* game = app->m_pGame;
    const size_t half = size / 2;
    for (int i = 0; i < 2; ++i) {
        CMemoryChunk* experiment = game->m_pLab->AddExperiment(i == 0 ? "First" : "Second");
        experiment->Write(data, static_cast<uint32_t>(half));
    }
    const std::string texts = WriteFuzzFile("texts.txt", data + half, size - half);
    game->ReplaceLevelTexts(texts.c_str());
    game->ExportLevelTexts((FuzzFolder() + "out.txt").c_str());
    if (game->m_pLab->GetExperimentCount() != 2)
        __builtin_trap();
    game->m_pLab->Clear();
    return 0;
}
