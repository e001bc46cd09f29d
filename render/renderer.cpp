#include "render/renderer.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/app.h"
#include "core/effect_options.h"
#include "core/game_options.h"
#include "platform/text.h"
#include "render/display_mode.h"
#include "render/dx_error.h"
#include "render/model_library.h"
#include "render/post_effects.h"
#include "render/smoke_trail.h"
#include "render/texture_archive.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "render/render_queue.h"

namespace {

std::unique_ptr<gfx::Device> g_device;
gfx::SurfaceFormat g_depthFormat = gfx::SurfaceFormat::Unknown;
platform::System* g_system = nullptr;  // the system whose window holds the device

constexpr const char* kLogFileName = "render_err.txt";
constexpr std::string_view kErrorCaption = "Error";

// The start-up log: collected in memory and written when InitRenderer returns, on every path.
class RenderLog {
public:
    ~RenderLog() {
        std::FILE* file = std::fopen(kLogFileName, "w");
        if (!file) return;
        // The log is code page 932 text like the game's other files; text that cannot be
        // converted is written as it is.
        const std::string bytes = platform::Utf8ToCp932(text_).value_or(text_);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    void Add(const std::string& text) { text_ += text; }
    void Line(const std::string& line) { text_ += line + "\n"; }

private:
    std::string text_;
};

int Fail(std::string_view text, std::string_view caption) {
    ShowMessage(text, caption, platform::MessageStyle::Error);
    return kRendererFailed;
}

// Pixel shader 1.1 or better runs the effect and the post-processing.
bool HasPixelShader11(const gfx::AdapterCaps& caps) {
    return caps.pixelShaderMajor > 1 || (caps.pixelShaderMajor == 1 && caps.pixelShaderMinor >= 1);
}

}  // namespace

int InitRenderer() { return InitRenderer(PlatformServices()->system, gfx::OpenGLAdapter()); }

int InitRenderer(platform::System& system, gfx::Adapter& adapter) {
    ClearDrawQueues();
    RenderLog log;
    CGameOptions& options = GameOptions();

    CDisplayModeSelecter selecter(adapter, "selecter hal");
    try {
        selecter.Build(ScreenWidth, ScreenHeight);
        log.Add(selecter.Dump());
    } catch (const CDXError& e) {
        char where[64];
        std::snprintf(where, sizeof where, "(%d), ", int(e.Line()));
        log.Line(std::string("デバイス情報の取得に失敗しました (") + e.File() + where + gfx::AdapterResultName(e.Result()) +
                 ", \"" + e.Message() + "\")");
        return Fail("デバイス情報の取得に失敗しました", kErrorCaption);
    }
    const CDisplayModeSelecter::SelectableMode* mode = selecter.Chosen();
    if (!mode) {
        options.SetResolution(0);  // the shutdown saves it: the next start uses 640x480
        log.Line("使用できない解像度が設定されています");
        return Fail("使用できない解像度が設定されています。\nデフォルト設定に戻します。", kErrorCaption);
    }
    g_depthFormat = mode->depthFormat;
    // Our adapter has no desktop mode to query: the off-screen target is scaled to the window.

    gfx::AdapterCaps caps;
    adapter.GetCaps(0, gfx::DeviceType::Hardware, caps);
    if (HasPixelShader11(caps)) {
        options.SetShaderFlag(1);
    } else {
        options.SetShaderFlag(0);
        if (options.GetQualityPreset() > 2) options.SetQualityPreset(2);
    }

    // The game always runs full screen: the desktop's, without a mode switch.
    gfx::DeviceDesc desc;
    desc.width = ScreenWidth;
    desc.height = ScreenHeight;
    desc.fullScreen = true;
    std::string error;
    g_device = system.CreateDevice(desc, error);
    if (!g_device) {
        log.Line("Direct3D の初期化に失敗しました (.\\src\\render(542), " + error + ")");
        return Fail("Direct3D の初期化に失敗しました。", kWindowClass);
    }
    g_system = &system;
    SetRenderDevice(g_device.get());
    system.ShowCursor(false);
    SetDefaultRenderStates();

    if (options.GetShaderFlag() && options.GetDetailWord() == 0) {
        if (!LoadEffect(error)) {
            log.Line("effect: " + error);
            return Fail("effectの初期化に失敗しました。", kErrorCaption);
        }
        // A group of it that cannot be made only leaves its effect off.
        CreatePostEffects();
        // The saved effect level picks the glare's look from the first frame on.
        SetPostGlareMode(options.GetEffectLevel());
        ApplyPostEffectOptions();
    }

    const CEffectOptionEx& effects = GetEffectOptionEx();
    const int boostTail = effects.value[CEffectOptionEx::BoostTail];
    if (options.IsFeatureOn(CGameOptions::kSwitchBoostTail) && boostTail != 1)
        GetSmokeTrailManager().Create(true, boostTail - 2);
    else
        GetSmokeTrailManager().Create(false, -1);

    // Without the glare the scene is lit brighter.
    if (PostEffects())
        SetupLights();
    else
        SetupLightsNoPost();
    for (int i = 0; i < 2; ++i) {
        g_device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0x00000000, 1.0f);
        g_device->Present();
    }
    return 0;
}

void ShutdownRenderer() {
    if (g_system) g_system->ShowCursor(true);
    GetSmokeTrailManager().DestroyAll();
    ReleasePostEffects();
    // Device objects go before the device, in order.
    UnloadAllModels();
    ReleaseAllTextureGroups();
    ReleaseEffect();
    // Leaving full screen and restoring the desktop is the device's own teardown; there are no
    // window placements to restore on our platform.
    if (RenderDevice() == g_device.get()) SetRenderDevice(nullptr);
    g_device.reset();
    g_system = nullptr;
    g_depthFormat = gfx::SurfaceFormat::Unknown;
}

gfx::SurfaceFormat GetDepthStencilFormat() { return g_depthFormat; }
