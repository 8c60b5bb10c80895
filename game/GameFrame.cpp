// CQORGame: what the application frame calls every frame and every fixed step. The interaction, the scene
// step with the element rules and the physics, and the boards, connectors, overlay and hover hint are
// drawn in by the game's later parts; until then these calls leave the scene as the scene graph moves it.
#include "game/Game.h"

void CQORGame::Update(double) {}

void CQORGame::StepScene() {}

void CQORGame::PreRender() {}

void CQORGame::RenderConnectors() {}

void CQORGame::RenderConnectorShadows() {}

void CQORGame::RenderOverlay() {}

void CQORGame::RenderHoverHint() {}
