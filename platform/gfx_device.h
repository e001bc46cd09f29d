#pragma once
// The graphics device: a Direct3D-9-shaped immediate-mode device with one texture stage, one
// directional light and linear vertex fog, plus the three effect techniques of the game.
//
// Conventions, the same on every backend:
// - Matrices are row-vector 4x4 floats, m[row * 4 + col]: point' = point x M, translation in row 3.
// - Projection matrices produce clip depth 0..1 (z / w); depth outside 0..1 is clipped.
// - Screen and render-target coordinates have their origin at the top left; texture v = 0 is the
//   first row of an image. A render target sampled as a texture is the right way up.
// - Pixel centres lie on integer screen coordinates: a pre-transformed vertex at x = 10.0 sits on
//   the centre of pixel 10, and a quad from -0.5 to w - 0.5 maps a w-texel texture one to one.
// - Front faces: the winding is judged on screen as the player sees it; CullMode::Ccw (the
//   default) removes triangles whose corners run counter-clockwise on screen, CullMode::Cw those
//   running clockwise.
// - Colours in vertices and states are 32-bit ARGB words (0xAARRGGBB); vertices store them as the
//   little-endian word, so the bytes in memory are B, G, R, A.
// - A null texture (TextureId{}) samples as opaque white.
//
// States are plain data (States()): setting them does nothing until the next draw or Clear, which
// uses the states as they are then. All calls are made on the main thread. Handles are small ids
// owned by the device; an id that names nothing is ignored by every operation. Destroying the
// device releases everything it made.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

// ---- plain values ----------------------------------------------------------------------------

struct Matrix {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // identity
    float& operator()(int row, int col) { return m[static_cast<size_t>(row * 4 + col)]; }
    float operator()(int row, int col) const { return m[static_cast<size_t>(row * 4 + col)]; }
    bool operator==(const Matrix&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vec4&) const = default;
};

struct ColorF {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const ColorF&) const = default;
};

// 0xAARRGGBB.
using Argb = uint32_t;

// ---- vertex formats --------------------------------------------------------------------------

enum class VertexFormat : uint8_t {
    PositionColorTex,        // VertexPct: 3D position, diffuse, one texture pair
    ScreenColorTex,          // VertexScreen: pre-transformed pixels, diffuse, one texture pair
    PositionNormalTex,       // VertexPnt: mesh vertex without colour (diffuse is the material's)
    PositionNormalColorTex,  // VertexPnct: mesh vertex with colour
};

struct VertexPct {
    float x, y, z;
    Argb diffuse;
    float u, v;
};
struct VertexScreen {
    float x, y, z, rhw;  // x, y in pixels of the render target, z 0..1 depth, rhw = 1 / w
    Argb diffuse;
    float u, v;
};
struct VertexPnt {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
struct VertexPnct {
    float x, y, z;
    float nx, ny, nz;
    Argb diffuse;
    float u, v;
};
static_assert(sizeof(VertexPct) == 24 && sizeof(VertexScreen) == 28);
static_assert(sizeof(VertexPnt) == 32 && sizeof(VertexPnct) == 36);

// Bytes of one vertex of the format.
constexpr int VertexStride(VertexFormat f) {
    switch (f) {
    case VertexFormat::PositionColorTex: return 24;
    case VertexFormat::ScreenColorTex: return 28;
    case VertexFormat::PositionNormalTex: return 32;
    case VertexFormat::PositionNormalColorTex: return 36;
    }
    return 0;
}

enum class Primitive : uint8_t { TriangleList, TriangleStrip };

// ---- handles ---------------------------------------------------------------------------------

template <class Tag>
struct Handle {
    uint32_t value = 0;  // 0 names nothing
    explicit operator bool() const { return value != 0; }
    bool operator==(const Handle&) const = default;
};
using TextureId = Handle<struct TextureTag>;
using SurfaceId = Handle<struct SurfaceTag>;  // a colour target: the back buffer or a render-target texture
using DepthId = Handle<struct DepthTag>;
using VertexBufferId = Handle<struct VertexBufferTag>;
using IndexBufferId = Handle<struct IndexBufferTag>;

// A decoded image: width x height pixels of R, G, B, A bytes, first row at the top.
struct ImageView {
    int width = 0, height = 0;
    std::span<const uint8_t> rgba;
};

// ---- states ----------------------------------------------------------------------------------

enum class CullMode : uint8_t { None, Cw, Ccw };
enum class FillMode : uint8_t { Solid, Wireframe };
enum class Compare : uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class Blend : uint8_t { Zero, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha, DestColor, InvDestColor };
enum class MaterialSource : uint8_t { Material, VertexColor };

// Stage 0 combines its two arguments; Disable passes the diffuse colour through untextured.
enum class TextureOp : uint8_t { Disable, SelectArg1, SelectArg2, Modulate, Add };
enum class TextureArg : uint8_t { Texture, Diffuse };
enum class TexCoordSource : uint8_t { Vertex, CameraSpaceReflection };
enum class Filter : uint8_t { None, Point, Linear };  // None is valid only as the mip filter
enum class Address : uint8_t { Wrap, Clamp };

// One directional light; colours are intensities (may exceed 1).
struct Light {
    Vec3 direction{0, 0, 1};  // world space, the way the light travels
    ColorF diffuse, specular, ambient;
    bool operator==(const Light&) const = default;
};

struct Material {
    ColorF diffuse, ambient, specular, emissive;
    float power = 0;  // specular exponent; 0 turns the specular highlight off
    bool operator==(const Material&) const = default;
};

// Device states with the defaults a new device starts with.
struct RenderStates {
    // Fixed-function vertex processing.
    bool lighting = true;
    bool specularEnable = false;  // adds the lit specular colour after the texture stage
    bool colorVertex = true;      // with a vertex colour, it replaces the material's diffuse colour
    MaterialSource diffuseSource = MaterialSource::VertexColor;
    bool lightEnable = false;
    Light light;
    Material material;
    // Rasterisation and depth.
    CullMode cull = CullMode::Ccw;
    FillMode fill = FillMode::Solid;
    bool zEnable = true;
    bool zWrite = true;
    Compare zFunc = Compare::LessEqual;
    // Alpha test compares the fragment alpha (0..255) with the reference: passes when alpha FUNC ref.
    bool alphaTest = false;
    Compare alphaFunc = Compare::Always;
    uint8_t alphaRef = 0;
    bool alphaBlend = false;
    Blend srcBlend = Blend::One;
    Blend destBlend = Blend::Zero;
    // Linear vertex fog: factor = (end - d) / (end - start) clamped to 0..1, d the camera-space depth,
    // or the distance from the eye when rangeFog is set. Pre-transformed vertices are never fogged.
    bool fogEnable = false;
    bool rangeFog = false;
    Argb fogColor = 0;
    float fogStart = 0, fogEnd = 1;
    bool operator==(const RenderStates&) const = default;
};

// Texture stage 0.
struct TextureStage {
    TextureOp colorOp = TextureOp::Modulate;
    TextureArg colorArg1 = TextureArg::Texture, colorArg2 = TextureArg::Diffuse;
    TextureOp alphaOp = TextureOp::SelectArg1;
    TextureArg alphaArg1 = TextureArg::Texture, alphaArg2 = TextureArg::Diffuse;
    TexCoordSource texCoord = TexCoordSource::Vertex;
    // When set, coordinates pass through the texture matrix as (u, v, 1, 0) x M, or as (R, 1) x M for
    // the reflection vector R, and the first two results are used.
    bool textureTransform = false;
    bool operator==(const TextureStage&) const = default;
};

// Sampler 0.
struct SamplerStates {
    Filter magFilter = Filter::Point, minFilter = Filter::Point, mipFilter = Filter::None;
    float mipLodBias = 0;
    int maxMipLevel = 0;  // the largest (most detailed) level used; 0 = the full image
    Address addressU = Address::Wrap, addressV = Address::Wrap;
    bool operator==(const SamplerStates&) const = default;
};

enum class TransformKind : uint8_t { World, View, Projection, Texture0 };

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;  // pixels from the top left of the render target
    float minZ = 0, maxZ = 1;
    bool operator==(const Viewport&) const = default;
};

// ---- effect techniques -----------------------------------------------------------------------

// The effect's techniques. While one other than None is selected, draws run its vertex program
// with the effect parameters below instead of the fixed-function emulation: the texture of stage 0
// is sampled with linear filtering (the sampler's mip bias, level and addressing still apply) and
// modulated by the program's diffuse colour (colour and alpha), and the specular colour is added for
// PerPixel and Road. Culling, depth, blending, alpha test and fog still come from the device states.
// Pre-transformed vertices always take the fixed-function path.
enum class Technique : uint8_t {
    None,
    PerPixel,     // "TPerPixelShader": lit by I_a, I_d, I_s
    Road,         // "TRoadShader": lit by RI_a, RI_d, RI_s
    UvAnimation,  // "TUVAnimationShader": unlit vertex colour, texture coordinates + UV_add
};

// Vector parameters of the effect, with their defaults.
enum class EffectParam : uint8_t {
    AmbientIntensity,   // I_a, semantic COLOR2, (0.5, 0.5, 0.5, 1)
    DiffuseIntensity,   // I_d, semantic COLOR1, (0.8, 0.8, 0.8, 1)
    SpecularIntensity,  // I_s, semantic COLOR0, (1, 1, 1, 1)
    LightDirection,     // lightDir, semantic COLOR3, (0.577, -0.577, 0.577): a view-space direction
    RoadAmbient,        // RI_a, (1, 1, 1, 1)
    RoadDiffuse,        // RI_d, (1, 1, 1, 1)
    RoadSpecular,       // RI_s, (0.3, 0.3, 0.3, 0.3)
    MaterialAmbient,    // k_a, semantic MATERIALAMBIENT, (1, 1, 1, 1)
    MaterialDiffuse,    // k_d, semantic MATERIALDIFFUSE, (1, 1, 1, 1)
    MaterialSpecular,   // k_s, semantic MATERIALSPECULAR, (1, 1, 1, 1)
    MaterialPower,      // n in x, semantic MATERIALPOWER, 32 (an integer; the exponent is n / 4)
    UvAdd,              // UV_add in x, y, (0, 0)
    Count
};
enum class EffectMatrix : uint8_t { World, View, Projection, Count };  // semantics WORLD, VIEW, PROJECTION

struct EffectParams {
    std::array<Vec4, static_cast<size_t>(EffectParam::Count)> vectors;
    std::array<Matrix, static_cast<size_t>(EffectMatrix::Count)> matrices;
    EffectParams();  // the defaults above, identity matrices
    bool operator==(const EffectParams&) const = default;
};

// A parameter of the effect by its semantic, matched case-insensitively ("world", "COLOR3").
// Semantics the effect does not have ("worldview") give nothing.
struct EffectBinding {
    enum class Kind : uint8_t { Vector, Matrix } kind;
    EffectParam vector;
    EffectMatrix matrix;
};
std::optional<EffectBinding> FindEffectSemantic(std::string_view semantic);

// ---- gamma -----------------------------------------------------------------------------------

// 256 entries per channel, 0..65535; the present pass maps each 8-bit channel value i to ramp[i].
struct GammaRamp {
    std::array<uint16_t, 256> red, green, blue;
    static GammaRamp Identity();  // i -> trunc(i / 255 x 65535)
    bool operator==(const GammaRamp&) const = default;
};

// ---- the device ------------------------------------------------------------------------------

struct DeviceDesc {
    int width = 640, height = 480;  // the back buffer: the game's configured resolution
    bool fullScreen = false;        // desktop full screen, without a mode switch
    bool vsync = true;
};

enum ClearFlags : uint8_t { ClearTarget = 1, ClearDepth = 2 };

class Device {
public:
    virtual ~Device() = default;

    // -- states, read at the next draw or Clear
    RenderStates& States() { return states_; }
    const RenderStates& States() const { return states_; }
    TextureStage& Stage() { return stage_; }
    const TextureStage& Stage() const { return stage_; }
    SamplerStates& Sampler() { return sampler_; }
    const SamplerStates& Sampler() const { return sampler_; }
    void SetTransform(TransformKind kind, const Matrix& m) { transforms_[static_cast<size_t>(kind)] = m; }
    const Matrix& Transform(TransformKind kind) const { return transforms_[static_cast<size_t>(kind)]; }
    // The texture of stage 0; a null id samples as opaque white.
    void SetTexture(TextureId t) { texture_ = t; }
    TextureId Texture() const { return texture_; }
    // Clear and draws are limited to the viewport; it is reset to the whole target by SetRenderTarget.
    void SetViewport(const Viewport& v) { viewport_ = v; }
    const Viewport& GetViewport() const { return viewport_; }

    // -- effect: the technique used by the next draws and its parameters (persist until changed)
    // Builds the programs of the effect's techniques; false with the reason (the compiler's log)
    // when they cannot be built. Until it has succeeded, draws ignore the technique and use the
    // fixed-function emulation.
    virtual bool LoadEffect(std::string& error) = 0;
    virtual bool EffectLoaded() const = 0;
    void SetTechnique(Technique t) { technique_ = t; }
    Technique CurrentTechnique() const { return technique_; }
    void SetEffectVector(EffectParam p, const Vec4& v) { effect_.vectors[static_cast<size_t>(p)] = v; }
    void SetEffectMatrix(EffectMatrix p, const Matrix& m) { effect_.matrices[static_cast<size_t>(p)] = m; }
    const EffectParams& Effect() const { return effect_; }

    // -- textures
    // A texture of the image, with the full mip chain when mipmaps is set. Null when the image is
    // empty or its pixel span is shorter than width x height x 4.
    virtual TextureId CreateTexture(const ImageView& image, bool mipmaps) = 0;
    // Replaces the pixels of a texture made by CreateTexture with an image of the same size (mips
    // are rebuilt); false when the id or the size does not fit.
    virtual bool UpdateTexture(TextureId t, const ImageView& image) = 0;
    // A render-target texture (one level, RGBA8) of w x h, cleared to transparent black.
    virtual TextureId CreateRenderTarget(int width, int height) = 0;
    virtual void DestroyTexture(TextureId t) = 0;
    // Width and height of a texture; (0, 0) for an id that names nothing.
    virtual std::array<int, 2> TextureSize(TextureId t) const = 0;
    // Gives back the room of destroyed textures that storage shared with live ones still holds,
    // and the freed memory to the system. Every texture stays as it is; slow (for loading
    // screens, never within a frame).
    virtual void CompactTextures() {}
    // Lets go of the shader programs made for the states drawn so far, and the driver's compiled
    // code for them; the next draw in each state makes its program again. For loading screens.
    virtual void ReleaseStatePrograms() {}

    // -- render targets and depth surfaces, bound independently
    // The off-screen back buffer that Present shows, and its own depth surface.
    SurfaceId BackBuffer() const { return SurfaceId{kBackBufferId}; }
    DepthId BackBufferDepth() const { return DepthId{kBackBufferId}; }
    int BackBufferWidth() const { return backWidth_; }
    int BackBufferHeight() const { return backHeight_; }
    // The colour surface of a render-target texture; null for any other texture.
    virtual SurfaceId RenderTargetSurface(TextureId t) const = 0;
    virtual DepthId CreateDepthSurface(int width, int height) = 0;
    virtual void DestroyDepthSurface(DepthId d) = 0;
    // Draws go to this colour surface; the viewport becomes the whole surface. A null id is ignored.
    virtual void SetRenderTarget(SurfaceId s) = 0;
    virtual SurfaceId RenderTarget() const = 0;
    // The depth surface used with the render target; a null id draws without depth.
    virtual void SetDepthSurface(DepthId d) = 0;
    virtual DepthId DepthSurface() const = 0;
    // Copies one colour surface onto another of the same size, pixel for pixel; false otherwise.
    virtual bool CopySurface(SurfaceId from, SurfaceId to) = 0;
    // Reads a colour surface as RGBA bytes, first row at the top; empty for an unknown id.
    virtual std::vector<uint8_t> ReadSurface(SurfaceId s) = 0;

    // -- vertex and index buffers (dynamic: rewrite them as often as needed)
    virtual VertexBufferId CreateVertexBuffer(VertexFormat format, int vertexCount) = 0;
    // Copies whole vertices starting at firstVertex; false (nothing written) when they do not fit.
    virtual bool WriteVertices(VertexBufferId vb, int firstVertex, std::span<const std::byte> vertices) = 0;
    virtual void DestroyVertexBuffer(VertexBufferId vb) = 0;
    virtual IndexBufferId CreateIndexBuffer(int indexCount) = 0;
    virtual bool WriteIndices(IndexBufferId ib, int firstIndex, std::span<const uint16_t> indices) = 0;
    virtual void DestroyIndexBuffer(IndexBufferId ib) = 0;

    // -- drawing, with the states as they are now; nothing is drawn when a range leaves its buffer
    virtual void Draw(VertexBufferId vb, Primitive type, int firstVertex, int primitiveCount) = 0;
    // Indices count from baseVertex in the vertex buffer.
    virtual void DrawIndexed(VertexBufferId vb, IndexBufferId ib, Primitive type, int baseVertex, int firstIndex,
                             int primitiveCount) = 0;
    // Draws vertices straight from memory (sprites, quads): no buffer to manage.
    virtual void DrawFromMemory(VertexFormat format, Primitive type, int primitiveCount,
                                std::span<const std::byte> vertices) = 0;
    // Clears the viewport of the current target and depth surface.
    virtual void Clear(uint8_t flags, Argb color, float z) = 0;

    // -- frame
    // Shows the back buffer in the window, scaled to fit with its aspect kept, through the gamma ramp.
    virtual void Present() = 0;
    // The same for a frame of a running loop: it may go up only once it is drawn, at the next
    // present or ShowQueuedFrame, so that the caller's next frame is prepared while this one is
    // drawn. The kept window image (KeepPresentedImage) is this frame's.
    virtual void QueuePresent() { Present(); }
    // Shows the queued frame if it is drawn within `wait`; false leaves it queued.
    virtual bool ShowQueuedFrame(std::chrono::microseconds /*wait*/) { return true; }
    // The ramp used by every following Present; the desktop's own ramp is never touched.
    virtual void SetGammaRamp(const GammaRamp& ramp) = 0;
    // When set, each Present also keeps a copy of the window image it showed (tests, screenshots).
    virtual void KeepPresentedImage(bool keep) = 0;
    // The last kept window image as RGBA bytes, first row at the top, and its size.
    virtual std::vector<uint8_t> PresentedImage(int& width, int& height) const = 0;

protected:
    static constexpr uint32_t kBackBufferId = 1;
    Device(int backWidth, int backHeight) : backWidth_(backWidth), backHeight_(backHeight) {
        viewport_ = Viewport{0, 0, backWidth, backHeight, 0, 1};
    }

    RenderStates states_;
    TextureStage stage_;
    SamplerStates sampler_;
    std::array<Matrix, 4> transforms_{};
    TextureId texture_;
    Viewport viewport_;
    Technique technique_ = Technique::None;
    EffectParams effect_;
    int backWidth_, backHeight_;
};

// The bytes of a contiguous run of vertices, for WriteVertices and DrawFromMemory.
template <class Container>
std::span<const std::byte> VertexBytes(const Container& vertices) {
    return std::as_bytes(std::span(vertices));
}

}  // namespace gfx
