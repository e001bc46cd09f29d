#pragma once
// A race scene on the real OpenGL device (llvmpipe when headless): eight computer-driven racers
// on a generated course, the camera following slot 0, drawn as the race screen draws a frame
// (cars, cockpit panel, scenery, course map) and rendered by the frame renderer. For the drawing
// tests and the frame benchmark. Run from the directory that holds data/.

#include <cstdlib>
#include <memory>
#include <string>

#include "core/app.h"
#include "core/game_options.h"
#include "core/scene_state.h"
#include "frame/asset_loader.h"
#include "platform/gfx_device.h"
#include "platform/sdl_platform.h"
#include "race/race_hooks.h"
#include "race/racer.h"
#include "render/font_group.h"
#include "render/matrix_stack.h"
#include "render/model_library.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "render/texture_archive.h"
#include "screens/race/camera.h"
#include "screens/race/car_drawing.h"
#include "screens/race/cockpit_panel.h"
#include "screens/race/course_scenery.h"

namespace race_scene {

// The camera as the cars' detail test reads it.
class CameraHooks final : public CRaceHooks {
public:
    bool GetCameraView(RaceCameraView& out) const override {
        GetRaceCameraView(out);
        return true;
    }
};

struct Scene {
    std::unique_ptr<platform::SdlPlatform> platform;
    std::unique_ptr<gfx::Device> device;
    CameraHooks hooks;
    CCourseLine line;
    CRaceContext race;
    std::array<int32_t, kRacerCount> kinds{};
    std::string error;
    int width, height;

    Scene(int w, int h) : width(w), height(h) {
        // Headless unless the caller chose a video driver ("x11" under xvfb-run: a real window).
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform = platform::CreateSdlPlatform("ZBVN");
        if (!platform || !platform->services().system.CreateMainWindow({"race scene", 0, 0, w, h})) {
            error = "no SDL window";
            return;
        }
        device = platform->services().system.CreateDevice(gfx::DeviceDesc{w, h, false, false}, error);
        if (!device) return;
        SetRenderDevice(device.get());
        ScreenWidth = w;
        ScreenHeight = h;
        GameOptions().SetDefaults();
        SetDefaultRenderStates();
        SetupLightsNoPost();
        // As the renderer starts: the effect's techniques draw what asks for them.
        if (!LoadEffect(error)) return;
        GameOptions().SetShaderFlag(1);
        error.clear();
        for (int group : {0, 1, 2, 3, 107, 112})
            if (!LoadTextureArchive(group)) error = "group " + std::to_string(group);
        GameOptions().SetExtraModelsLoaded(true);
        for (const ModelGroup& group : StartupModelGroups()) {
            for (int id : group.first) Load(id);
            for (int id : group.second) Load(id);
        }
        for (int id : {0, 1, 10, 48, 81, 82, 83, 92, 120, 121, 123}) Load(id);
        if (!CreateFontGroupRenderers()) error = "font groups";
        SetRaceHooks(&hooks);
    }
    ~Scene() {
        SetRaceHooks(nullptr);
        ReleaseFontGroupRenderers();
        ReleaseEffect();
        UnloadAllModels();
        ReleaseAllTextureGroups();
        SetRenderDevice(nullptr);
        device.reset();
        platform.reset();
    }
    bool Ok() const { return device && error.empty(); }

    void Load(int id) {
        if (!IsModelLoaded(id) && !LoadModel(id)) error = "model " + std::to_string(id);
    }

    // Eight racers of the given machines on the course's grid, slot 0 the local one (driven by
    // the computer as well), then `steps` race steps with the camera in `view`.
    void StartRace(int course, const std::array<int, kRacerCount>& machines, int view, int steps) {
        const CCourseData& data = GetCourseData(course);
        if (!BuildCourseLine(data, line)) {
            error = "course line";
            return;
        }
        for (int id : CourseModels(course)) Load(id);
        Load(CockpitPanelModel(machines[0]));
        SceneState().race.course = course;
        SceneState().race.localRacer = 0;
        race.course = course;
        race.courseData = &data;
        race.driverData = &GetCourseDriverData(course);
        race.playerMachine = machines[0];
        race.difficulty = 1;
        race.localSlot = -1;
        for (int slot = 0; slot < kRacerCount; ++slot) {
            const CGridSlot grid = StartGridSlot(data, slot);
            CRacer& racer = Racers()[size_t(slot)];
            racer.Init(race, machines[size_t(slot)], slot, nullptr, kControlComputer, 3, grid.position, grid.yaw,
                       line.checkpoints.data(), line.checkpointCount, line.gates.data(), line.gateCount,
                       std::span(line.gateBoxes.data(), size_t(line.gateBoxCount)));
            kinds[size_t(slot)] = kControlComputer;
        }
        kinds[0] = kControlLocal;
        for (int slot = 1; slot < kRacerCount; ++slot) Racers()[0].GetCar().AddOtherCar(&Racers()[size_t(slot)].GetCar());
        ResetCamera();
        ResetCourseMovingObject();
        SetCameraMode(view);
        Step(steps);
    }

    void Step(int steps) {
        for (int i = 0; i < steps; ++i) {
            for (CRacer& racer : Racers()) racer.Update();
            SetCameraMode(GetCameraMode());
            UpdateCamera();
            ++SceneState().frameCounter;
        }
    }

    // One frame as the race screen draws it.
    void DrawFrame() {
        ApplyCameraTransforms();
        for (int slot = 0; slot < kRacerCount; ++slot)
            if (slot != 0 || GetCameraMode() != kCameraCockpit) DrawRacer(Racers()[size_t(slot)]);
        DrawCockpitPanel(Racers()[0].GetCar());
        DrawCourseScenery();
        DrawCourseMap(kinds);
        RenderFrame();
        ResetMatrixStack();
    }
};

}  // namespace race_scene
