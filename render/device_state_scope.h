#pragma once
// Keeps what an effect pass changes on the device from leaking into the draws after it: the scope
// saves the states, texture stage, sampler, transforms, texture, technique, effect parameters,
// render target, depth surface and viewport, and puts every one back when it ends. Passes change
// whatever their draws need and the device is left exactly as it was found.

#include <array>

#include "platform/gfx_device.h"

class CDeviceStateScope {
public:
    explicit CDeviceStateScope(gfx::Device& device)
        : device_(device),
          states_(device.States()),
          stage_(device.Stage()),
          sampler_(device.Sampler()),
          texture_(device.Texture()),
          technique_(device.CurrentTechnique()),
          effect_(device.Effect()),
          target_(device.RenderTarget()),
          depth_(device.DepthSurface()),
          viewport_(device.GetViewport()) {
        for (size_t i = 0; i < kTransforms.size(); ++i) transforms_[i] = device.Transform(kTransforms[i]);
    }
    ~CDeviceStateScope() {
        device_.States() = states_;
        device_.Stage() = stage_;
        device_.Sampler() = sampler_;
        for (size_t i = 0; i < kTransforms.size(); ++i) device_.SetTransform(kTransforms[i], transforms_[i]);
        device_.SetTexture(texture_);
        device_.SetTechnique(technique_);
        for (size_t i = 0; i < effect_.vectors.size(); ++i)
            device_.SetEffectVector(gfx::EffectParam(i), effect_.vectors[i]);
        for (size_t i = 0; i < effect_.matrices.size(); ++i)
            device_.SetEffectMatrix(gfx::EffectMatrix(i), effect_.matrices[i]);
        // The target first: setting it resets the viewport.
        if (device_.RenderTarget() != target_) device_.SetRenderTarget(target_);
        if (device_.DepthSurface() != depth_) device_.SetDepthSurface(depth_);
        device_.SetViewport(viewport_);
    }
    CDeviceStateScope(const CDeviceStateScope&) = delete;
    CDeviceStateScope& operator=(const CDeviceStateScope&) = delete;

private:
    static constexpr std::array<gfx::TransformKind, 4> kTransforms = {
        gfx::TransformKind::World, gfx::TransformKind::View, gfx::TransformKind::Projection,
        gfx::TransformKind::Texture0};

    gfx::Device& device_;
    gfx::RenderStates states_;
    gfx::TextureStage stage_;
    gfx::SamplerStates sampler_;
    std::array<gfx::Matrix, 4> transforms_;
    gfx::TextureId texture_;
    gfx::Technique technique_;
    gfx::EffectParams effect_;
    gfx::SurfaceId target_;
    gfx::DepthId depth_;
    gfx::Viewport viewport_;
};
