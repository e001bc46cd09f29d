#pragma once
// What the network screens share: their screen ids and the backdrop most of them draw.

#include <cstdint>

#include "core/scene_state.h"

constexpr int kScenePressStart = 1;
constexpr int kSceneMainMenu = 3;
constexpr int kSceneNetMenu = 28;
constexpr int kSceneHostAddress = 30;
constexpr int kSceneNetHost = 31;
constexpr int kSceneNetConnect = 32;
constexpr int kSceneEntryRoom = 34;
// The lobby is kSceneLobby (35) and the race kSceneRace (18), both in core/scene_state.h.

// The network screens' music.
constexpr int kNetMenuMusic = 162;
constexpr int kNetRoomMusic = 165;

// The four backdrop pieces over the whole screen, stretched from the 640x480 layout.
void DrawNetworkBackdrop(uint32_t colour);

// Writes the next screen and asks for the leave.
inline void LeaveTo(int next) {
    CSceneState& scene = SceneState();
    scene.next = next;
    scene.phase = kPhaseLeave;
}
