#!/usr/bin/env bash
# Installs what is missing, builds the game and its game tree under build/ and starts it there.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake --preset game >/dev/null
cmake --build --preset game -j "$(nproc)"
game=build/game-release
if [ ! -x "$game/qor" ]; then
  echo "The game cannot start yet: the program entry is not built; the engine and the game tree were built."
  exit 0
fi
cd "$game/game" && exec ../qor "$@"
