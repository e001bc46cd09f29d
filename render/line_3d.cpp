/*
 * Fills a CPU vertex array six vertices a line and draws it from a matching device vertex buffer.
 * Create sizes both; AddLine widens each segment across the stored direction, which
 * UpdateViewDirection or SetViewDirection must set before lines are added; Flush uploads the queue
 * and draws it as one triangle list with the streak texture.
 */
#include "render/line_3d.h"

#include <algorithm>

#include "render/device_state_scope.h"
#include "render/projection.h"
#include "render/render_device.h"
#include "render/render_frame.h"
#include "render/texture_archive.h"

namespace {

// The streak texture of sparks, lines and the screen burst.
constexpr uint32_t kStreakTexture = MakeTextureHandle(0, 5);

gfx::TextureId StreakTexture() {
    return TextureForDraw(kStreakTexture);
}

}  // namespace

bool C3DLine::Create(int capacity) {
    // Drops any earlier buffer and vertices, so Create can be called again to resize.
    Release();
    capacity_ = std::max(capacity, 0);
    width_ = 1;
    blend_ = true;
    if (!CreateEffectVertexBuffer(buffer_, gfx::VertexFormat::PositionColorTex, capacity_ * kVerticesPerLine,
                                  "3DLine create : cannot create VB!")) {
        // Capacity 0 makes AddLine drop every line.
        capacity_ = 0;
        return false;
    }
    vertices_.assign(size_t(capacity_) * kVerticesPerLine, gfx::VertexPct{});
    // The view of points already in camera space: from the origin down -z, y up.
    cameraSpaceView_ = MatrixLookAtRH({0, 0, 0}, {0, 0, -10}, {0, 1, 0});
    return true;
}

void C3DLine::Release() {
    buffer_.Reset();
    vertices_.clear();
    vertices_.shrink_to_fit();
    capacity_ = count_ = 0;
}

void C3DLine::UpdateViewDirection() {
    if (cameraRelative_) {
        const CFrameCamera& camera = FrameCamera();
        direction_ = Normalized(camera.target - camera.eye);
    } else {
        direction_ = {0, 0, -1};
    }
}

void C3DLine::AddLine(const Vec3& p0, const Vec3& p1, gfx::Argb colour0, gfx::Argb colour1) {
    if (count_ >= capacity_) return;
    // A line along the view direction, or of no length, has no side: its quad is degenerate.
    const Vec3 o = Normalized(Cross(p1 - p0, direction_)) * width_;
    const Vec3 q0 = p0 - o, q1 = p1 - o;
    gfx::VertexPct* v = &vertices_[size_t(count_) * kVerticesPerLine];
    // Triangles (p0, q0, p1) and (q0, q1, p1); u runs from 0.2 at p0 to 0.8 at p1, v from 0 on the
    // segment to 1 on the offset edge.
    v[0] = {p0.x, p0.y, p0.z, colour0, 0.2f, 0};
    v[1] = {q0.x, q0.y, q0.z, colour0, 0.2f, 1};
    v[2] = {p1.x, p1.y, p1.z, colour1, 0.8f, 0};
    v[3] = {q0.x, q0.y, q0.z, colour0, 0.2f, 1};
    v[4] = {q1.x, q1.y, q1.z, colour1, 0.8f, 1};
    v[5] = {p1.x, p1.y, p1.z, colour1, 0.8f, 0};
    ++count_;
}

void C3DLine::Flush() {
    if (count_ < 1 || count_ > capacity_) {
        count_ = 0;
        return;
    }
    gfx::Device* device = RenderDevice();
    const gfx::VertexBufferId vb = buffer_.Get();
    if (!device || !vb) return;
    // The whole queue goes up from vertex 0 on every flush; a failed write draws nothing.
    if (!device->WriteVertices(vb, 0, std::as_bytes(Vertices()))) return;

    CDeviceStateScope scope(*device);
    gfx::RenderStates& s = device->States();
    if (blend_) {
        s.alphaBlend = true;
        s.srcBlend = gfx::Blend::SrcAlpha;
        s.destBlend = gfx::Blend::One;
    }
    s.zEnable = true;
    s.zWrite = true;
    s.alphaTest = true;
    s.alphaRef = 1;
    s.lighting = false;
    s.cull = gfx::CullMode::None;  // a quad's winding on screen follows the line's direction
    gfx::TextureStage& stage = device->Stage();
    // Colour comes from the vertices only; alpha is the texture's alpha times the vertex alpha.
    stage.colorOp = gfx::TextureOp::SelectArg1;
    stage.colorArg1 = gfx::TextureArg::Diffuse;
    stage.alphaOp = gfx::TextureOp::Modulate;
    stage.alphaArg1 = gfx::TextureArg::Texture;
    stage.alphaArg2 = gfx::TextureArg::Diffuse;
    // Camera-space points use the fixed view from Create; otherwise the view already on the device
    // stays.
    if (!cameraRelative_) device->SetTransform(gfx::TransformKind::View, ToDeviceMatrix(cameraSpaceView_));
    device->SetTransform(gfx::TransformKind::Projection, ToDeviceMatrix(FrameCamera().projection));
    device->SetTransform(gfx::TransformKind::World, gfx::Matrix{});
    s.material = kWhiteMaterial;
    device->SetTexture(StreakTexture());
    // Two triangles a line: 3 lines draw 6 triangles from 18 vertices.
    device->Draw(vb, gfx::Primitive::TriangleList, 0, count_ * 2);
}
