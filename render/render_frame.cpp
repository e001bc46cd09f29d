#include "render/render_frame.h"

#include <string>

#include "render/render_device.h"

namespace {

CFogState g_fog{};

constexpr gfx::Argb kFogColor = 0xFFFFFFFF;
constexpr float kFogStart = 4000, kFogEnd = 10000;

// Light 0: directional, shared by both set-ups.
constexpr gfx::Vec3 kLightDirection{0.577f, -0.577f, 0.577f};

void SetLight(float diffuse, float specular) {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    gfx::Light& light = device->States().light;
    light.direction = kLightDirection;
    light.diffuse = {diffuse, diffuse, diffuse, 0};
    light.specular = {specular, specular, specular, 0};
    light.ambient = {0.5f, 0.5f, 0.5f, 0};
    device->States().lightEnable = true;
}

}  // namespace

CFogState& FogState() { return g_fog; }

void SetDefaultRenderStates() {
    gfx::Device* device = RenderDevice();
    if (!device) return;
    gfx::RenderStates& s = device->States();
    s.lighting = true;
    s.cull = gfx::CullMode::Ccw;
    s.specularEnable = true;
    ResetFogStates();
    s.alphaBlend = true;
    s.srcBlend = gfx::Blend::SrcAlpha;
    s.destBlend = gfx::Blend::InvSrcAlpha;
    s.alphaRef = 1;
    s.alphaTest = true;
    s.alphaFunc = gfx::Compare::GreaterEqual;

    gfx::TextureStage& stage = device->Stage();
    stage.colorOp = gfx::TextureOp::Modulate;
    stage.colorArg1 = gfx::TextureArg::Texture;
    stage.colorArg2 = gfx::TextureArg::Diffuse;
    stage.alphaOp = gfx::TextureOp::SelectArg1;
    stage.alphaArg1 = gfx::TextureArg::Texture;

    gfx::SamplerStates& sampler = device->Sampler();
    sampler.magFilter = sampler.minFilter = sampler.mipFilter = gfx::Filter::Point;
    sampler.mipLodBias = -2.0f;
    sampler.maxMipLevel = 0;
}

void ResetFogStates() {
    g_fog = CFogState{0, kFogColor, kFogStart, kFogEnd};
    gfx::Device* device = RenderDevice();
    if (!device) return;
    gfx::RenderStates& s = device->States();
    s.fogEnable = false;
    s.fogStart = g_fog.start;
    s.fogEnd = g_fog.end;
    s.rangeFog = g_fog.enabled != 0;
}

void SetupLights() { SetLight(1.0f, 0.8f); }
void SetupLightsNoPost() { SetLight(2.0f, 1.0f); }

bool LoadEffect(std::string& error) {
    gfx::Device* device = RenderDevice();
    if (!device) {
        error = "no device";
        return false;
    }
    return device->LoadEffect(error);
}

int RenderFrame() {
    gfx::Device* device = RenderDevice();
    if (!device) return 0;
    device->Clear(gfx::ClearTarget | gfx::ClearDepth, 0x00000000, 1.0f);
    device->Present();
    return 0;
}
