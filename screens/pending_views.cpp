#include "screens/pending_views.h"

#include "core/game_options.h"
#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/render_queue.h"

namespace {

// The first body model of each machine's start-up group.
constexpr int kBodyModels[15] = {100, 102, 104, 12, 106, 108, 110, 112, 116, 114, 118, 100, 100, 100, 100};

bool g_burstActive = false;

}  // namespace

void UpdateScreenBurstEnabled() { g_burstActive = GameOptions().GetQualityPreset() > 2; }
void ClearScreenBurstActive() { g_burstActive = false; }
bool ScreenBurstActive() { return g_burstActive; }

void DrawCarPreview(CCar& car) {
    const int type = car.machineType;
    PushMatrix();
    TranslateTopByVector(car.position);
    PushMatrix();
    TranslateTop(0, -0.1f, 0);
    QueueMesh(MakePartHandle(3, type));
    QueueMesh(MakePartHandle(1, 0x0C));
    QueueMesh(MakePartHandle(1, 0x01));
    PopMatrix();
    RotateTopZYX(car.shownPitch, car.heading, car.shownRoll);
    QueueMesh(MakePartHandle(kBodyModels[type], type == 0 ? 2 : 0));
    PopMatrix();
}
