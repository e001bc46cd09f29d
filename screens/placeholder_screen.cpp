#include "screens/placeholder_screen.h"

#include "frame/scene_state.h"

void CPlaceholderScreen::Enter() { SceneState().phase = kPhaseUpdate; }
