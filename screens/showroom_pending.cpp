/*
 * Draws a car as its plain body model: the matrix is pushed, moved to the car's position, turned
 * by its shown pitch, heading and roll, the body queued, then popped.
 */
#include "screens/showroom_pending.h"

#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/render_queue.h"

namespace {

// The first body model of each machine's start-up group.
constexpr int kBodyModels[15] = {100, 102, 104, 12, 106, 108, 110, 112, 116, 114, 118, 100, 100, 100, 100};

}  // namespace

void DrawCar(CCar& car, int, int) {
    PushMatrix();
    TranslateTopByVector(car.position);
    RotateTopYXZ(car.shownPitch, car.heading, car.shownRoll);
    QueueMesh(MakePartHandle(kBodyModels[car.machineType], car.machineType == 0 ? 2 : 0));
    PopMatrix();
}
