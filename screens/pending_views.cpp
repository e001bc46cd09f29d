/*
 * Keeps the screen burst flag in one file-level bool, set when the quality preset is above 2.
 */
#include "screens/pending_views.h"

#include "core/game_options.h"

namespace {

bool g_burstActive = false;

}  // namespace

void UpdateScreenBurstEnabled() { g_burstActive = GameOptions().GetQualityPreset() > 2; }
void ClearScreenBurstActive() { g_burstActive = false; }
bool ScreenBurstActive() { return g_burstActive; }
