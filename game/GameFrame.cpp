// CQORGame: the drawing passes the application frame calls. The boards, connectors, overlay and hover hint
// are drawn in by the game's drawing part; until then these passes draw nothing.
#include "game/Game.h"

void CQORGame::PreRender() {}

void CQORGame::RenderConnectors() {}

void CQORGame::RenderConnectorShadows() {}

void CQORGame::RenderOverlay() {}

void CQORGame::RenderHoverHint() {}
