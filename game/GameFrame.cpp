// CQORGame: what the application frame calls every frame and every fixed step. The interaction and the
// scene step with the element rules and the physics are drawn in by the game's later parts; until then
// these calls leave the scene as the scene graph moves it. The drawing passes live in GameBoards.cpp,
// GameDrawing.cpp, GameOverlay.cpp and GameCertificate.cpp.
#include "game/Game.h"

void CQORGame::Update(double) {}

void CQORGame::StepScene() {}
