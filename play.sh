#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. The game runs in build/game/, where it
# keeps its save file, replays and records.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target game
cd build/game
exec ./game
