// Pixel tests of the OpenGL device, headless on the offscreen video driver. Set ZBVN_GFX_PNG_DIR to
// a folder to get each test's back buffer (and presented window) as PNG files to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/gfx_device.h"
#include "platform/sdl_platform.h"
#include "tests/support/gl_required.h"

namespace {

using namespace gfx;

// Checks the OpenGL device pixel by pixel: each test draws through the gfx::Device API into a 64 x
// 64 back buffer, reads it back with ReadSurface and compares colours exactly or within a
// tolerance. The fixture makes one SDL platform with a 96 x 64 window on the offscreen driver per
// suite. Each test gets a fresh device with the effect loaded, the back buffer cleared to opaque
// black, lighting off and alpha taken from the diffuse colour. Helpers build row-vector matrices,
// clip-space and pre-transformed quads, and textures from Rgba lists, and a CPU copy of the
// effect's per-vertex lighting predicts the technique colours. Tests that need another size or
// clip setting reset device_ before making a new one, so only one device sits on the window at a
// time.
constexpr int kSize = 64;                       // back buffer
// A 64-pixel-wide picture centred in 96 columns leaves 16-pixel bars on each side, so window
// columns 16 to 79 show the image and 0..15 and 80..95 stay black.
constexpr int kWindowW = 96, kWindowH = 64;     // the window: wider, so Present letterboxes

// Channels are ints rather than bytes, so differences in Near cannot wrap, and failure messages
// print numbers rather than characters; the defaulted == compares all four channels, alpha
// included.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};
// Lets gtest print a colour as (r, g, b, a) when an EXPECT_EQ or a streamed message shows one.
std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Compares red, green and blue each within the tolerance and ignores alpha, so blended or lit
// results can be checked without fixing their alpha.
bool Near(const Rgba& x, const Rgba& y, int tolerance) {
    return std::abs(x.r - y.r) <= tolerance && std::abs(x.g - y.g) <= tolerance && std::abs(x.b - y.b) <= tolerance;
}

// Pixels are 4 bytes each (RGBA), row by row with row 0 first; for width 64, pixel (10, 5) starts
// at byte (5 * 64 + 10) * 4 = 1320. The size_t casts keep the product out of int arithmetic.
Rgba At(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

// Writes x, y, z into row 3, the row that a row vector's w = 1 multiplies, so a point (px, py, pz,
// 1) comes out moved by (x, y, z); the rest comes from a default Matrix.
Matrix Translation(float x, float y, float z) {
    Matrix m;
    m(3, 0) = x;
    m(3, 1) = y;
    m(3, 2) = z;
    return m;
}

// Sets only the diagonal entries for x, y and z; row 3 and column 3 keep whatever a default Matrix
// holds.
Matrix Scaling(float x, float y, float z) {
    Matrix m;
    m(0, 0) = x;
    m(1, 1) = y;
    m(2, 2) = z;
    return m;
}

// Plain 4 x 4 product r = a * b; with row vectors the point meets a first, so Mul(Scaling(...),
// Translation(...)) scales and then moves.
Matrix Mul(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The entry is zeroed before summing because r starts from a default Matrix, not from
            // zeros.
            r(i, j) = 0;
            for (int k = 0; k < 4; ++k) r(i, j) += a(i, k) * b(k, j);
        }
    return r;
}

// Right-handed perspective with 0..1 depth, as the game's camera builds it.
Matrix PerspectiveRh(float fovY, float aspect, float zn, float zf) {
    // ys is the cotangent of half the vertical field of view; for fovY = pi / 2 it is 1, and xs
    // shrinks it by the aspect ratio.
    const float ys = 1.0f / std::tan(fovY / 2), xs = ys / aspect;
    Matrix m;
    // Sixteen values in row order; the third column gives z' = z * zf / (zn - zf) + zn * zf / (zn
    // - zf) and the fourth gives w' = -z. With zn = 1, zf = 100: z = -1 gives z' = 0, w' = 1
    // (depth 0), and z = -100 gives z' = 100 = w' (depth 1).
    m.m = {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, zf / (zn - zf), -1, 0, 0, zn * zf / (zn - zf), 0};
    return m;
}

// Orthographic view of x, y in -half..half, camera-space z from -1 (depth 0) to -101 (depth 1).
Matrix OrthoRh(float half) {
    // Depth = -0.01 z - 0.01: z = -1 gives 0, z = -15 gives 0.14, z = -101 gives 1. x and y are
    // divided by half, so with half 20 a camera x of 8.66 lands at clip x 0.433.
    Matrix m = Scaling(1 / half, 1 / half, -0.01f);
    m(3, 2) = -0.01f;
    return m;
}

// ---- small vector maths for the CPU references

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero-length vector comes back unchanged instead of being divided by zero.
V3 Normalize(V3 a) {
    const float l = std::sqrt(Dot(a, a));
    return l > 0 ? a * (1 / l) : a;
}
// Multiplies the row vector (x, y, z, 1) by the matrix and drops the fourth output, so no
// perspective divide happens here; callers divide by w themselves.
V3 TransformPoint(V3 p, const Matrix& m) {
    return {p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + m(3, 0), p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + m(3, 1),
            p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2) + m(3, 2)};
}
// Same as TransformPoint with w = 0: row 3, the translation, does not touch directions.
V3 TransformDir(V3 p, const Matrix& m) {
    return {p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0), p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1),
            p.x * m(0, 2) + p.y * m(1, 2) + p.z * m(2, 2)};
}
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The effect's vertex functions on the CPU: diffuse and specular outputs (each saturated, as a
// vertex shader's colour outputs are) for one vertex.
struct LitVertex {
    // Four channels each, red, green, blue, alpha, all already clamped to 0..1.
    float diffuse[4], specular[4];
};

// Runs the per-vertex lighting for one vertex from the same EffectParams the device holds: Phong
// diffuse and specular with a per-technique choice of light intensities. The test averages its
// results over a triangle's corners.
LitVertex ReferenceTechnique(Technique t, const EffectParams& e, V3 position, V3 normal, const float color[4]) {
    // EffectParams keeps its vectors in an array indexed by the EffectParam enum value.
    auto vec = [&e](EffectParam p) { return e.vectors[static_cast<size_t>(p)]; };
    LitVertex out{};
    // UV animation is unlit: diffuse is the vertex colour as given and specular stays at the zero
    // set by out{}.
    if (t == Technique::UvAnimation) {
        for (int i = 0; i < 4; ++i) out.diffuse[i] = color[i];
        return out;
    }
    // Position and normal both go through the product of the effect's first two matrices, so a
    // non-uniform world scale bends the normal with no inverse transpose, as the test case with a
    // stretched world expects.
    const Matrix worldView = Mul(e.matrices[0], e.matrices[1]);
    const V3 p = TransformPoint(position, worldView);
    const V3 n = Normalize(TransformDir(normal, worldView));
    const Vec4 dir = vec(EffectParam::LightDirection);
    // l points from the surface towards the light, the opposite of the direction the light shines.
    const V3 l = V3{dir.x, dir.y, dir.z} * -1.0f;
    // Reflection of l about n: r = 2 (n . l) n - l.
    const V3 r = Normalize(n * (2 * Dot(n, l)) - l);
    // The eye sits at the camera-space origin, so the vector towards it is minus the vertex
    // position.
    const V3 v = Normalize(p) * -1.0f;
    // The power's x is truncated to int and then divided by 4 in integer arithmetic: 20 gives 5,
    // anything below 4 gives 0, and pow(x, 0) is 1, which makes the specular term full even where
    // r . v is 0.
    const int power = static_cast<int>(vec(EffectParam::MaterialPower).x) / 4;
    // Road swaps in its own ambient, diffuse and specular light intensities; the material colours
    // stay shared with the other techniques.
    const bool road = t == Technique::Road;
    const Vec4 ia = vec(road ? EffectParam::RoadAmbient : EffectParam::AmbientIntensity);
    const Vec4 id = vec(road ? EffectParam::RoadDiffuse : EffectParam::DiffuseIntensity);
    const Vec4 is = vec(road ? EffectParam::RoadSpecular : EffectParam::SpecularIntensity);
    const Vec4 ka = vec(EffectParam::MaterialAmbient), kd = vec(EffectParam::MaterialDiffuse);
    const Vec4 ks = vec(EffectParam::MaterialSpecular);
    // Faces turned away from the light get d = 0 and keep only the ambient term.
    const float d = std::max(0.0f, Dot(n, l));
    const float s = std::pow(std::max(0.0f, Dot(r, v)), static_cast<float>(power));
    const float iaA[4] = {ia.x, ia.y, ia.z, ia.w}, idA[4] = {id.x, id.y, id.z, id.w}, isA[4] = {is.x, is.y, is.z, is.w};
    const float kaA[4] = {ka.x, ka.y, ka.z, ka.w}, kdA[4] = {kd.x, kd.y, kd.z, kd.w}, ksA[4] = {ks.x, ks.y, ks.z, ks.w};
    for (int i = 0; i < 4; ++i) {
        // ambient x material ambient + diffuse x material diffuse x N.L, clamped per channel;
        // alpha goes through the same formula.
        out.diffuse[i] = Clamp01(iaA[i] * kaA[i] + idA[i] * kdA[i] * d);
        out.specular[i] = Clamp01(isA[i] * ksA[i] * s);
    }
    return out;
}

// ---- fixture: one SDL platform and window for the suite, a fresh device for every test

class GfxDeviceTest : public ::testing::Test {
protected:
    // Sets the video driver before the platform is made so SDL opens the offscreen driver. If the
    // platform or window fails, platform_ is left null and each test's SetUp reports the missing
    // device through ZBVN_NO_GL_DEVICE.
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform_ = platform::CreateSdlPlatform("ZBVN");
        if (!platform_) return;
        const platform::WindowDesc window{"gfx test", 0, 0, kWindowW, kWindowH};
        // Without a window no device can be made, so the platform is dropped and every test takes
        // the no-device path.
        if (!platform_->services().system.CreateMainWindow(window)) platform_.reset();
    }
    // Runs after every test of the suite, when each device_ has already been released in TearDown.
    static void TearDownTestSuite() { platform_.reset(); }

    void SetUp() override {
        if (!platform_) ZBVN_NO_GL_DEVICE("no SDL window on the offscreen video driver");
        std::string error;
        DeviceDesc desc;
        // Square 64 x 64 back buffer; vsync is off so Present does not wait for the display.
        desc.width = desc.height = kSize;
        desc.vsync = false;
        device_ = platform_->services().system.CreateDevice(desc, error);
        if (!device_) ZBVN_NO_GL_DEVICE("no OpenGL device: " << error);
        // The technique tests and anything else using the effect need it loaded; an ASSERT here
        // stops the test.
        ASSERT_TRUE(dev().LoadEffect(error)) << error;
        // Opaque black with depth 1, the far end of the 0..1 range, so any kBlack pixel afterwards
        // means nothing was drawn there.
        dev().Clear(ClearTarget | ClearDepth, 0xFF000000, 1.0f);
        // With lighting off the vertex colour reaches the pixel unchanged, which the colour checks
        // in most tests rely on.
        dev().States().lighting = false;
        // Alpha comes straight from the vertex colour, so a vertex's alpha byte is what alpha test
        // and blending see.
        dev().Stage().alphaOp = TextureOp::SelectArg1;
        dev().Stage().alphaArg1 = TextureArg::Diffuse;
    }

    void TearDown() override {
        // A skipped test never made a device, so there is nothing to read or release.
        if (!device_) return;
        if (const char* dir = std::getenv("ZBVN_GFX_PNG_DIR")) {
            // One file per test, named after it inside the given folder; the folder has to exist
            // already for the write to succeed.
            const std::string name = std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
            const std::vector<uint8_t> back = dev().ReadSurface(dev().BackBuffer());
            // Row stride is kSize * 4 bytes, matching the RGBA layout ReadSurface returns and At
            // reads.
            stbi_write_png((name + ".png").c_str(), kSize, kSize, 4, back.data(), kSize * 4);
            int w = 0, h = 0;
            const std::vector<uint8_t> shown = dev().PresentedImage(w, h);
            // PresentedImage gives an empty vector when there is nothing to show, and then no
            // window file is written.
            if (!shown.empty()) stbi_write_png((name + "_window.png").c_str(), w, h, 4, shown.data(), w * 4);
        }
        device_.reset();
    }

    Device& dev() { return *device_; }

    // Reads the whole back buffer for each pixel asked for; tests call it freely after each draw.
    Rgba Pixel(int x, int y) { return At(dev().ReadSurface(dev().BackBuffer()), kSize, x, y); }

    // A quad in clip space (identity transforms by default), clockwise on screen.
    void DrawQuad(float x0, float y0, float x1, float y1, float z, Argb color, float u0 = 0, float v0 = 0, float u1 = 1,
                  float v1 = 1) {
        // Two triangles: top left, top right, bottom left, then top right, bottom right, bottom
        // left, with +y up in clip space. v0 goes on the top edge y1 and v1 on the bottom edge y0,
        // so v grows downwards on screen.
        const VertexPct v[6] = {{x0, y1, z, color, u0, v0}, {x1, y1, z, color, u1, v0}, {x0, y0, z, color, u0, v1},
                                {x1, y1, z, color, u1, v0}, {x1, y0, z, color, u1, v1}, {x0, y0, z, color, u0, v1}};
        // The draw needs the world, view and projection transforms left at their defaults for
        // these coordinates to be clip space, as the comment above says; the translation test
        // changes World to move the quad.
        dev().DrawFromMemory(VertexFormat::PositionColorTex, Primitive::TriangleList, 2, VertexBytes(v));
    }

    // A quad of pre-transformed pixels from (x0, y0) at the top left to (x1, y1), clockwise on screen.
    void DrawScreenQuad(float x0, float y0, float x1, float y1, Argb color, float u0 = 0, float v0 = 0, float u1 = 1,
                        float v1 = 1) {
        // Strip order top left, top right, bottom left, bottom right in window pixels with y down;
        // z is 0.5 and the fourth value 1.
        const VertexScreen v[4] = {{x0, y0, 0.5f, 1, color, u0, v0}, {x1, y0, 0.5f, 1, color, u1, v0},
                                   {x0, y1, 0.5f, 1, color, u0, v1}, {x1, y1, 0.5f, 1, color, u1, v1}};
        dev().DrawFromMemory(VertexFormat::ScreenColorTex, Primitive::TriangleStrip, 2, VertexBytes(v));
    }

    TextureId MakeTexture(int w, int h, const std::vector<Rgba>& texels, bool mipmaps = false) {
        std::vector<uint8_t> bytes;
        // Each channel is cut to a byte and the texels are packed row by row, RGBA, the layout
        // ImageView takes.
        for (const Rgba& t : texels) bytes.insert(bytes.end(), {uint8_t(t.r), uint8_t(t.g), uint8_t(t.b), uint8_t(t.a)});
        return dev().CreateTexture(ImageView{w, h, bytes}, mipmaps);
    }

    // Shared by every test of the suite and made once in SetUpTestSuite; device_ below is made
    // afresh for each test.
    static inline std::unique_ptr<platform::SdlPlatform> platform_;
    std::unique_ptr<Device> device_;
};

constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
// 0xAARRGGBB: opaque alpha and full red, the Argb form of kRed.
constexpr Argb kRedArgb = 0xFFFF0000;

// ---- conventions

TEST_F(GfxDeviceTest, Matrices_AreRowVectorsWithTranslationInTheLastRow) {
    // Row vectors: the translation row moves the quad right and up; column vectors would put it in w.
    dev().SetTransform(TransformKind::World, Translation(0.5f, 0.5f, 0));
    // The world translation moves the quad centre from clip (0, 0) to (0.5, 0.5): pixel x = (0.5 +
    // 1) / 2 * 64 = 48 and pixel y = (1 - 0.5) / 2 * 64 = 16.
    DrawQuad(-0.25f, -0.25f, 0.25f, 0.25f, 0.5f, kRedArgb);
    EXPECT_EQ(Pixel(48, 16), kRed) << "quad centre should land in the top right quarter";
    EXPECT_EQ(Pixel(32, 32), kBlack) << "the untranslated place stays empty";
    EXPECT_EQ(Pixel(48, 48), kBlack) << "+y is up on screen";
}

TEST_F(GfxDeviceTest, Depth_ClipRangeIsZeroToOne) {
    struct Case {
        float z;
        bool visible;
    };
    // z -0.25 and 1.25 fall outside the 0..1 clip range and are clipped away; 0, 0.5 and 0.999 lie
    // inside and are drawn.
    constexpr Case cases[] = {{-0.25f, false}, {0.0f, true}, {0.5f, true}, {0.999f, true}, {1.25f, false}};
    // With the context's 0..1 clip control, and with the shader remap a plain 3.3 context needs.
    for (bool remap : {false, true}) {
        // The old device goes first, so only one device is on the window at a time.
        device_.reset();
        // The variable is set only while the device is made and unset straight after, so later
        // devices go back to clip control.
        if (remap) setenv("ZBVN_GFX_NO_CLIP_CONTROL", "1", 1);
        std::string error;
        device_ = platform_->services().system.CreateDevice(DeviceDesc{kSize, kSize, false, false}, error);
        unsetenv("ZBVN_GFX_NO_CLIP_CONTROL");
        ASSERT_TRUE(device_) << error;
        // The new device does not carry the fixture's settings, so lighting is turned off again
        // before drawing.
        dev().States().lighting = false;
        for (const Case& c : cases) {
            dev().Clear(ClearTarget | ClearDepth, 0xFF000000, 1.0f);
            DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, c.z, kRedArgb);
            EXPECT_EQ(Pixel(32, 32) == kRed, c.visible)
                << "z " << c.z << (remap ? " remapped" : "") << ": got " << Pixel(32, 32);
        }
        // The depth test orders by 0..1 depth: the nearer quad wins whatever the drawing order.
        dev().Clear(ClearTarget | ClearDepth, 0xFF000000, 1.0f);
        // Green at depth 0.2 goes first and red at 0.8 second; red must lose the depth test, so
        // the pixel stays green.
        DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.2f, 0xFF00FF00);
        DrawQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0.8f, kRedArgb);
        EXPECT_EQ(Pixel(32, 32), (Rgba{0, 255, 0, 255})) << (remap ? "remapped" : "");
    }
}

TEST_F(GfxDeviceTest, CullModes_JudgeWindingAsSeenOnScreen) {
    struct Case {
        CullMode cull;
        bool clockwiseOnScreen;
        bool visible;
    };
    // Ccw drops triangles that are counter-clockwise on screen, Cw drops clockwise ones, None
    // keeps both.
    constexpr Case cases[] = {
        {CullMode::Ccw, true, true},  {CullMode::Ccw, false, false}, {CullMode::Cw, true, false},
        {CullMode::Cw, false, true},  {CullMode::None, true, true},  {CullMode::None, false, true},
    };
    for (const Case& c : cases) {
        for (bool preTransformed : {false, true}) {
            dev().Clear(ClearTarget | ClearDepth, 0xFF000000, 1.0f);
            dev().States().cull = c.cull;
            // Top left, top right, bottom left: clockwise as the player sees it.
            if (preTransformed) {
                // Pixel coordinates with y down: (8, 8), (56, 8), (8, 56).
                VertexScreen v[3] = {{8, 8, 0.5f, 1, kRedArgb, 0, 0}, {56, 8, 0.5f, 1, kRedArgb, 0, 0},
                                     {8, 56, 0.5f, 1, kRedArgb, 0, 0}};
                // Swapping the last two corners reverses the winding without moving the triangle.
                if (!c.clockwiseOnScreen) std::swap(v[1], v[2]);
                dev().DrawFromMemory(VertexFormat::ScreenColorTex, Primitive::TriangleList, 1, VertexBytes(v));
            } else {
                // The same triangle in clip space: (-0.75, 0.75) lands on pixel (8, 8), (0.75,
                // 0.75) on (56, 8) and (-0.75, -0.75) on (8, 56), so both paths cover pixel (16,
                // 16).
                VertexPct v[3] = {{-0.75f, 0.75f, 0.5f, kRedArgb, 0, 0}, {0.75f, 0.75f, 0.5f, kRedArgb, 0, 0},
                                  {-0.75f, -0.75f, 0.5f, kRedArgb, 0, 0}};
                if (!c.clockwiseOnScreen) std::swap(v[1], v[2]);
                dev().DrawFromMemory(VertexFormat::PositionColorTex, Primitive::TriangleList, 1, VertexBytes(v));
            }
            EXPECT_EQ(Pixel(16, 16) == kRed, c.visible)
                << "cull " << int(c.cull) << (c.clockwiseOnScreen ? " clockwise" : " counter-clockwise")
                << (preTransformed ? " pre-transformed" : " transformed") << ": got " << Pixel(16, 16);
        }
    }
}

TEST_F(GfxDeviceTest, RenderTarget_IsUprightWhenSampledAsTexture) {
    const TextureId rt = dev().CreateRenderTarget(kSize, kSize);
    ASSERT_TRUE(rt);
    dev().SetRenderTarget(dev().RenderTargetSurface(rt));
    // The 64 x 64 target is drawn with no depth surface, so nothing clips the quad by depth.
    dev().SetDepthSurface({});
    dev().Clear(ClearTarget, 0xFF000000, 1.0f);
    // Edges at -0.5 and 31.5 cover pixel centres in rows 0 to 31, the top half.
    DrawScreenQuad(-0.5f, -0.5f, kSize - 0.5f, kSize / 2 - 0.5f, kRedArgb);  // the top half
    EXPECT_EQ(At(dev().ReadSurface(dev().RenderTargetSurface(rt)), kSize, 10, 5), kRed) << "read-back row 0 is the top";

    // Back to the back buffer and its own depth surface, so the next draw lands where Pixel reads.
    dev().SetRenderTarget(dev().BackBuffer());
    dev().SetDepthSurface(dev().BackBufferDepth());
    dev().SetTexture(rt);
    dev().Stage().colorOp = TextureOp::SelectArg1;
    // The whole screen with u and v 0..1 samples the target; red showing at row 5 means texture v
    // = 0 is the target's top row.
    DrawScreenQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(10, 5), kRed) << "texture v = 0 is the target's top row";
    EXPECT_EQ(Pixel(10, 50), kBlack);
}

TEST_F(GfxDeviceTest, RenderTarget_StartsTransparentBlackWithoutDisturbingTheFrameBeingDrawn) {
    // The viewport is set before the target is made; making the target must leave it in force.
    dev().SetViewport({0, 0, kSize / 2, kSize / 2, 0, 1});  // the frame's scissored viewport
    const TextureId rt = dev().CreateRenderTarget(40, 24);
    ASSERT_TRUE(rt);
    const std::vector<uint8_t> made = dev().ReadSurface(dev().RenderTargetSurface(rt));
    // 40 x 24 pixels at 4 bytes each is 3840 bytes.
    ASSERT_EQ(made.size(), 40u * 24u * 4u);
    EXPECT_EQ(std::count(made.begin(), made.end(), uint8_t(0)), std::ptrdiff_t(made.size())) << "transparent black";

    // Drawing goes on into the back buffer, still cut to the viewport.
    dev().Clear(ClearTarget, kRedArgb, 1.0f);
    EXPECT_EQ(Pixel(8, 8), kRed);
    EXPECT_EQ(Pixel(48, 48), kBlack);
    const std::vector<uint8_t> after = dev().ReadSurface(dev().RenderTargetSurface(rt));
    // Only the back buffer may change; the new target's bytes must match the all-zero read taken
    // before the clear.
    EXPECT_EQ(after, made) << "the new target is not drawn into";
}

TEST_F(GfxDeviceTest, PreTransformed_PixelCentresAreOnIntegerCoordinates) {
    // A left edge at 10.5 passes right of pixel 10's centre (10.0) and covers pixels 11 to 20.
    DrawScreenQuad(10.5f, 10.5f, 20.5f, 20.5f, kRedArgb);
    // Edges at 10.5 and 20.5 cover the pixel centres 11 to 20 in both directions, so 10 and 21
    // stay black.
    EXPECT_EQ(Pixel(10, 15), kBlack);
    EXPECT_EQ(Pixel(11, 15), kRed);
    EXPECT_EQ(Pixel(20, 15), kRed);
    EXPECT_EQ(Pixel(21, 15), kBlack);
    EXPECT_EQ(Pixel(15, 10), kBlack);
    EXPECT_EQ(Pixel(15, 11), kRed);

    // A quad from -0.5 to 63.5 maps 64 texels one to one, even with linear filtering.
    std::vector<Rgba> stripes;
    // Two rows of 64 texels: even columns blue, odd columns white.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < kSize; ++x) stripes.push_back(x % 2 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 255, 255});
    dev().SetTexture(MakeTexture(kSize, 2, stripes));
    // Linear filtering would blend neighbours unless each texel centre falls exactly on a pixel
    // centre.
    dev().Sampler().magFilter = dev().Sampler().minFilter = Filter::Linear;
    dev().Stage().colorOp = TextureOp::SelectArg1;
    DrawScreenQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0xFFFFFFFF);
    const std::vector<uint8_t> shot = dev().ReadSurface(dev().BackBuffer());
    for (int x = 0; x < kSize; ++x) {
        const Rgba want = x % 2 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 255, 255};
        // ASSERT stops at the first wrong column rather than reporting all 64.
        ASSERT_EQ(At(shot, kSize, x, 30), want) << "column " << x;
    }
}

TEST_F(GfxDeviceTest, NullTexture_SamplesOpaqueWhite) {
    // Alpha now comes from the texture, and none is bound.
    dev().Stage().alphaArg1 = TextureArg::Texture;  // alpha straight from the (missing) texture
    dev().States().alphaBlend = true;
    dev().States().srcBlend = Blend::SrcAlpha;
    dev().States().destBlend = Blend::InvSrcAlpha;
    // The vertex alpha is 0; if a missing texture gave alpha 0, SrcAlpha blending would leave the
    // black background. White times (255, 128, 0) keeps the vertex colour.
    DrawQuad(-1, -1, 1, 1, 0.5f, 0x00FF8000);  // modulate: texture x diffuse, diffuse alpha 0
    EXPECT_EQ(Pixel(32, 32), (Rgba{255, 128, 0, 255}));
}

TEST_F(GfxDeviceTest, AlphaTest_ComparesAlphaWithReference) {
    struct Case {
        Compare func;
        uint8_t ref;
        uint32_t alpha;
        bool drawn;
    };
    // GreaterEqual draws when alpha >= ref, so 0 against 1 and 253 against 254 are dropped; Less
    // draws when alpha < ref.
    constexpr Case cases[] = {
        {Compare::GreaterEqual, 1, 0, false},     {Compare::GreaterEqual, 1, 1, true},
        {Compare::GreaterEqual, 254, 253, false}, {Compare::GreaterEqual, 254, 254, true},
        {Compare::Less, 128, 200, false},         {Compare::Less, 128, 100, true},
    };
    dev().States().alphaTest = true;
    for (const Case& c : cases) {
        dev().Clear(ClearTarget | ClearDepth, 0xFF000000, 1.0f);
        dev().States().alphaFunc = c.func;
        dev().States().alphaRef = c.ref;
        // Red with the case's alpha in the top byte; the red channel alone tells drawn from the
        // black clear.
        DrawQuad(-1, -1, 1, 1, 0.5f, (c.alpha << 24) | 0xFF0000);
        EXPECT_EQ(Pixel(32, 32).r == 255, c.drawn)
            << "func " << int(c.func) << " ref " << int(c.ref) << " alpha " << c.alpha << ": got " << Pixel(32, 32);
    }
}

TEST_F(GfxDeviceTest, Fog_IsLinearByDepthOrByRange) {
    struct Case {
        bool range;
        float x;       // camera-space x of a small quad at camera-space depth 15
        float factor;  // share of the object's own colour
    };
    // Range at x = 8.66: sqrt(8.66^2 + 15^2) = 17.32.
    constexpr Case cases[] = {{false, 0, 0.5f}, {false, 8.66f, 0.5f}, {true, 0, 0.5f}, {true, 8.66f, 0.268f}};
    // Orthographic, so the depth used for plain fog is 15 whatever the x.
    dev().SetTransform(TransformKind::Projection, OrthoRh(20));
    dev().States().fogEnable = true;
    dev().States().fogColor = 0xFF0000FF;
    // Linear fog: factor = (end - distance) / (end - start); depth 15 gives (20 - 15) / 10 = 0.5,
    // range 17.32 gives (20 - 17.32) / 10 = 0.268.
    dev().States().fogStart = 10;
    dev().States().fogEnd = 20;
    for (const Case& c : cases) {
        dev().Clear(ClearTarget | ClearDepth, 0xFF000000, 1.0f);
        dev().States().rangeFog = c.range;
        DrawQuad(c.x - 0.5f, -0.5f, c.x + 0.5f, 0.5f, -15, 0xFFFFFFFF);
        // Camera x to pixel column: x 8.66 gives clip 0.433 and (1.433) / 2 * 64 = 45.9, column
        // 46; x 0 gives column 32.
        const int px = static_cast<int>(std::lround((c.x / 20 + 1) / 2 * kSize));
        const int white = static_cast<int>(std::lround(255 * c.factor));
        // White blended with blue fog: red and green are 255 times the factor, blue stays 255.
        const Rgba want{white, white, 255, 255};
        EXPECT_TRUE(Near(Pixel(px, 32), want, 2))
            << (c.range ? "range" : "depth") << " fog at x " << c.x << ": want " << want << ", got " << Pixel(px, 32);
    }
    // Pre-transformed vertices are never fogged.
    DrawScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(4, 4), (Rgba{255, 255, 255, 255}));
}

TEST_F(GfxDeviceTest, FixedFunction_LightsWithMaterialOrVertexColour) {
    struct Case {
        float nz;  // normal (0, 0, nz); the light shines along -z
        bool colorVertex;
        Rgba want;
    };
    // ambient 0.25 x material ambient 1 + diffuse 1 x (material 0.5 grey, or the red vertex) x N.L
    constexpr Case cases[] = {
        {1, false, {191, 191, 191, 255}},
        {-1, false, {64, 64, 64, 255}},
        {1, true, {255, 64, 64, 255}},
    };
    RenderStates& s = dev().States();
    s.lighting = true;
    s.lightEnable = true;
    // The light shines along -z with white diffuse and 0.25 grey ambient.
    s.light = Light{{0, 0, -1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0.25f, 0.25f, 0.25f, 1}};
    s.material = Material{{0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
    for (const Case& c : cases) {
        s.colorVertex = c.colorVertex;
        // No transform set, so the triangle sits in clip space and covers the top-left half, pixel
        // (16, 16) included.
        const VertexPnct v[3] = {{-1, 1, 0.5f, 0, 0, c.nz, kRedArgb, 0, 0},
                                 {1, 1, 0.5f, 0, 0, c.nz, kRedArgb, 0, 0},
                                 {-1, -1, 0.5f, 0, 0, c.nz, kRedArgb, 0, 0}};
        dev().DrawFromMemory(VertexFormat::PositionNormalColorTex, Primitive::TriangleList, 1, VertexBytes(v));
        // Normal +z: (0.25 + 0.5) * 255 = 191. Normal -z: N.L clamps to 0, leaving 0.25 * 255 =
        // 64. Colour vertex: red diffuse gives red 1.25, clamped to 255, and green and blue 64.
        EXPECT_TRUE(Near(Pixel(16, 16), c.want, 1))
            << "normal z " << c.nz << (c.colorVertex ? " with" : " without") << " colour vertex: want " << c.want
            << ", got " << Pixel(16, 16);
    }
}

// Programs let go between loading screens are made again, their uniforms sent afresh: a stale
// program pointer, a bound-program cache that takes a reused name for the old program, or a
// uniform cache kept across would draw these wrongly.
TEST_F(GfxDeviceTest, StatePrograms_ReleasedBetweenDrawsAreMadeAgainWithTheirUniforms) {
    RenderStates& s = dev().States();
    s.light = Light{{0, 0, -1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0.25f, 0.25f, 0.25f, 1}};
    s.material = Material{{0.5f, 0.5f, 0.5f, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
    const TextureId texture = MakeTexture(1, 1, {{0, 200, 100, 255}});
    // Switches between two unlike setups, lit and untextured against unlit, textured and
    // pre-transformed, so each draw needs a different state program.
    const auto draw = [&](bool lit) {
        dev().Clear(ClearTarget, 0xFF000000, 1.0f);
        s.lighting = s.lightEnable = lit;
        if (lit) {
            dev().SetTexture({});
            const VertexPnct v[3] = {{-1, 1, 0.5f, 0, 0, 1, kRedArgb, 0, 0}, {1, 1, 0.5f, 0, 0, 1, kRedArgb, 0, 0},
                                     {-1, -1, 0.5f, 0, 0, 1, kRedArgb, 0, 0}};
            dev().DrawFromMemory(VertexFormat::PositionNormalColorTex, Primitive::TriangleList, 1, VertexBytes(v));
        } else {
            dev().SetTexture(texture);
            dev().Stage().colorOp = TextureOp::Modulate;
            // Modulate: (0, 200, 100) times the 0x80 grey gives about (0, 100, 50).
            DrawScreenQuad(0, 0, 32, 32, 0xFF808080);
        }
        return Pixel(16, 16);
    };
    // Baselines taken before any programs are released.
    const Rgba lit = draw(true), textured = draw(false);
    EXPECT_TRUE(Near(lit, Rgba{255, 64, 64, 255}, 1)) << lit;
    EXPECT_TRUE(Near(textured, Rgba{0, 100, 50, 255}, 1)) << textured;
    for (bool litFirst : {false, true}) {
        // Release comes before each pair, with both orders tried, so either setup can be the first
        // drawn with freshly made programs.
        dev().ReleaseStatePrograms();
        const Rgba first = draw(litFirst), second = draw(!litFirst);
        EXPECT_EQ(litFirst ? first : second, lit) << "lit, drawn " << (litFirst ? "first" : "second");
        EXPECT_EQ(litFirst ? second : first, textured) << "textured, drawn " << (litFirst ? "second" : "first");
    }
}

TEST_F(GfxDeviceTest, ReflectionTexGen_UsesCameraSpaceReflectionThroughTextureMatrix) {
    // 2 x 2 texels: red, green / blue, white.
    dev().SetTexture(MakeTexture(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}));
    dev().Stage().colorOp = TextureOp::SelectArg1;
    // A surface facing the eye reflects straight back: R = (0, 0, 1). The matrix maps R.z to
    // u = 0.5 + 0.25 R.z and v = 0.25: the green texel.
    Matrix tex = Scaling(0, 0, 0);
    tex(2, 0) = 0.25f;
    tex(3, 0) = 0.5f;
    tex(3, 1) = 0.25f;
    tex(3, 3) = 1;
    dev().SetTransform(TransformKind::Texture0, tex);
    // Ortho with half 1: the vertices at x, y of -1 and 1 fill the top-left half, and z -5 gives
    // depth 0.04.
    dev().SetTransform(TransformKind::Projection, OrthoRh(1));
    dev().Stage().textureTransform = true;
    const VertexPnt v[3] = {{-1, 1, -5, 0, 0, 1, 0, 0}, {1, 1, -5, 0, 0, 1, 0, 0}, {-1, -1, -5, 0, 0, 1, 0, 0}};

    dev().DrawFromMemory(VertexFormat::PositionNormalTex, Primitive::TriangleList, 1, VertexBytes(v));
    // The same draw first uses the vertex coordinates (0, 0) as input, before the source is
    // switched.
    EXPECT_EQ(Pixel(16, 16), (Rgba{255, 0, 0, 255})) << "vertex coordinates (0, 0) through the matrix give red";
    dev().Stage().texCoord = TexCoordSource::CameraSpaceReflection;
    dev().DrawFromMemory(VertexFormat::PositionNormalTex, Primitive::TriangleList, 1, VertexBytes(v));
    EXPECT_EQ(Pixel(16, 16), (Rgba{0, 255, 0, 255})) << "the reflection vector selects green";
}

// ---- effect techniques against the CPU reference

TEST_F(GfxDeviceTest, Techniques_LightVerticesAsTheEffectDefines) {
    struct Case {
        const char* what;
        Technique technique;
        V3 normal;
        V3 scale;   // world scaling: normals go through it without an inverse transpose
        V3 centre;  // world position of the triangle (the camera is at the origin, looking down -z)
        std::vector<std::pair<EffectParam, Vec4>> params;
    };
    const std::vector<Case> cases = {
        {"facing away: ambient only", Technique::PerPixel, {0, 0, 1}, {1, 1, 1}, {0, 0, -5}, {}},
        {"towards the light", Technique::PerPixel, {-0.6f, 0.6f, 0.2f}, {1, 1, 1}, {0.5f, 0, -5}, {}},
        {"highlight", Technique::PerPixel, {-0.577f, 0.577f, 0.423f}, {1, 1, 1}, {0.3f, -0.2f, -5},
         {{EffectParam::AmbientIntensity, {0.1f, 0.1f, 0.1f, 1}}, {EffectParam::SpecularIntensity, {0.3f, 0.2f, 0.1f, 1}}}},
        {"coloured light, stretched world", Technique::PerPixel, {0, 0.5f, 0.8f}, {1, 3, 1}, {0, 0, -5},
         {{EffectParam::DiffuseIntensity, {0.8f, 0.4f, 0.2f, 1}}, {EffectParam::AmbientIntensity, {0.1f, 0.1f, 0.1f, 1}}}},
        {"road", Technique::Road, {-0.577f, 0.577f, 0.423f}, {1, 1, 1}, {-0.3f, 0.2f, -5},
         {{EffectParam::MaterialAmbient, {0.2f, 0.2f, 0.2f, 1}}, {EffectParam::RoadDiffuse, {0.4f, 0.4f, 0.4f, 1}}}},
        {"road, other light", Technique::Road, {0, 1, 0}, {1, 1, 1}, {0, 0, -5},
         {{EffectParam::MaterialAmbient, {0.1f, 0.1f, 0.1f, 1}}, {EffectParam::RoadDiffuse, {0.5f, 0.5f, 0.5f, 1}},
          {EffectParam::LightDirection, {0, -1, 0, 0}}}},
    };
    // Field of view pi / 2, square aspect, near 1 and far 100, so xs = ys = 1.
    const Matrix projection = PerspectiveRh(1.5707964f, 1, 1, 100);
    for (const Case& c : cases) {
        // A device made here starts from the effect's defaults, so no case inherits another's
        // vectors.
        device_.reset();  // one device (GL context) on the window at a time
        std::string error;
        device_ = platform_->services().system.CreateDevice(DeviceDesc{kSize, kSize, false, false}, error);
        ASSERT_TRUE(device_) << error;
        ASSERT_TRUE(dev().LoadEffect(error)) << error;
        dev().Clear(ClearTarget | ClearDepth, 0xFF000000, 1.0f);
        // Scale first and then move to the centre, as row vectors apply Mul's left factor first.
        const Matrix world = Mul(Scaling(c.scale.x, c.scale.y, c.scale.z), Translation(c.centre.x, c.centre.y, c.centre.z));
        dev().SetEffectMatrix(EffectMatrix::World, world);
        // Identity view: world coordinates are camera coordinates, with the eye at the origin
        // looking down -z.
        dev().SetEffectMatrix(EffectMatrix::View, Matrix{});
        dev().SetEffectMatrix(EffectMatrix::Projection, projection);
        // Only the listed vectors change; the rest keep LoadEffect's values, which the reference
        // reads back through dev().Effect().
        for (const auto& [p, v] : c.params) dev().SetEffectVector(p, v);
        dev().SetTechnique(c.technique);

        // A triangle facing the camera (so screen and space interpolation agree), about 20 pixels wide.
        const V3 corners[3] = {{-0.6f, 0.6f / c.scale.y, 0}, {0.6f, 0.6f / c.scale.y, 0}, {0, -0.6f / c.scale.y, 0}};
        VertexPnt v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = {corners[i].x, corners[i].y, 0, c.normal.x, c.normal.y, c.normal.z, 0, 0};
        dev().DrawFromMemory(VertexFormat::PositionNormalTex, Primitive::TriangleList, 1, VertexBytes(v));

        // At the centroid Gouraud shading gives the mean of the vertex outputs.
        float want[3] = {0, 0, 0};
        const float white[4] = {1, 1, 1, 1};
        for (const V3& corner : corners) {
            // Each corner is lit from the device's own parameters with a white vertex colour; at
            // the centroid the barycentric weights are a third each.
            const LitVertex lit = ReferenceTechnique(c.technique, dev().Effect(), corner, c.normal, white);
            for (int k = 0; k < 3; ++k) want[k] += (lit.diffuse[k] + lit.specular[k]) / 3;
        }
        const Rgba expected{int(std::lround(Clamp01(want[0]) * 255)), int(std::lround(Clamp01(want[1]) * 255)),
                            int(std::lround(Clamp01(want[2]) * 255)), 255};
        // With an identity view the world position is already the camera-space position.
        const V3 centroid = TransformPoint((corners[0] + corners[1] + corners[2]) * (1.0f / 3), world);
        const V3 clip = TransformPoint(centroid, projection);
        // The projection's fourth column is (0, 0, -1, 0), so w is minus the camera z, 5 for these
        // triangles.
        const float w = -centroid.z;
        // Divide by w and map -1..1 to 0..64, y flipped; centre (0.5, 0, -5) gives clip x 0.5, NDC
        // 0.1, and column lround(1.1 / 2 * 64) = 35.
        const int px = static_cast<int>(std::lround((clip.x / w + 1) / 2 * kSize));
        const int py = static_cast<int>(std::lround((1 - clip.y / w) / 2 * kSize));
        EXPECT_TRUE(Near(Pixel(px, py), expected, 3))
            << c.what << ": want " << expected << " at (" << px << ", " << py << "), got " << Pixel(px, py);
    }
}

TEST_F(GfxDeviceTest, UvAnimationTechnique_ShiftsTextureAndShowsVertexColoursUnlit) {
    // Four texel columns: red, green, blue, white. Shifted by a quarter, the left quarter shows green.
    dev().SetTexture(MakeTexture(4, 1, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}));
    dev().SetTechnique(Technique::UvAnimation);
    // The quarter shift makes pixel 8 sample u near 0.13 + 0.25 = 0.38, the green column, and
    // pixel 40 near 0.63 + 0.25 = 0.88, the white one.
    dev().SetEffectVector(EffectParam::UvAdd, {0.25f, 0, 0, 0});
    // Zero ambient would darken a lit draw, so a visible colour shows the light was skipped.
    dev().SetEffectVector(EffectParam::AmbientIntensity, {0, 0, 0, 1});  // unlit: the light must not matter
    DrawQuad(-1, -1, 1, 1, 0.5f, 0xFF808080);
    // Green times the 0x80 vertex grey gives 128 in green.
    EXPECT_TRUE(Near(Pixel(8, 32), (Rgba{0, 128, 0, 255}), 2)) << "got " << Pixel(8, 32);
    EXPECT_TRUE(Near(Pixel(40, 32), (Rgba{128, 128, 128, 255}), 2)) << "got " << Pixel(40, 32);
}

TEST_F(GfxDeviceTest, Techniques_FilterLinearlyWithTheSamplersMipBias) {
    // Red and green texel columns, 64 texels over 16 pixels: level 2 (a yellow mean) by default,
    // level 0 (the red column under each pixel centre) with the bias of -2 the game sets.
    std::vector<Rgba> stripes;
    // Texels alternate red and green along each row, so every column is one colour.
    for (int i = 0; i < 64 * 64; ++i) stripes.push_back(i % 2 ? Rgba{0, 255, 0, 255} : kRed);
    dev().SetTexture(MakeTexture(64, 64, stripes, true));
    dev().SetTechnique(Technique::UvAnimation);
    // A half-texel shift puts each pixel centre on the centre of column 4i + 2, which is even and
    // so red.
    const float half = 0.5f / 64;  // pixel centres on texel centres
    for (const float bias : {0.0f, -2.0f}) {
        dev().Sampler().mipLodBias = bias;
        // x from -1 to -0.5 and y from 0.5 to 1 cover 16 x 16 pixels at the top left, and u and v
        // span 64 texels: 4 per pixel, mip level 2, where each texel averages two red and two
        // green columns.
        DrawQuad(-1, 0.5f, -0.5f, 1, 0.5f, 0xFFFFFFFF, half, half, 1 + half, 1 + half);
        const Rgba want = bias == 0 ? Rgba{128, 128, 0, 255} : kRed;
        EXPECT_TRUE(Near(Pixel(5, 5), want, 3)) << "bias " << bias << ": got " << Pixel(5, 5);
    }
}

// ---- targets, clears, copies, buffers

TEST_F(GfxDeviceTest, Clear_StaysInsideTheViewport) {
    // Viewport at (16, 8), 32 wide and 16 high: columns 16 to 47, rows 8 to 23.
    dev().SetViewport(Viewport{16, 8, 32, 16, 0, 1});
    dev().Clear(ClearTarget, kRedArgb, 1.0f);
    EXPECT_EQ(Pixel(16, 8), kRed);
    EXPECT_EQ(Pixel(47, 23), kRed);
    EXPECT_EQ(Pixel(15, 8), kBlack);
    EXPECT_EQ(Pixel(16, 24), kBlack);
}

TEST_F(GfxDeviceTest, CopySurface_CopiesSameSizeAndRefusesOthers) {
    const TextureId same = dev().CreateRenderTarget(kSize, kSize), small = dev().CreateRenderTarget(16, 16);
    dev().Clear(ClearTarget, kRedArgb, 1.0f);
    // The back buffer and the target are both 64 x 64, so the copy goes through and the far corner
    // turns red.
    EXPECT_TRUE(dev().CopySurface(dev().BackBuffer(), dev().RenderTargetSurface(same)));
    EXPECT_EQ(At(dev().ReadSurface(dev().RenderTargetSurface(same)), kSize, 63, 63), kRed);
    // A 16 x 16 target differs in size from the back buffer, so the copy returns false.
    EXPECT_FALSE(dev().CopySurface(dev().BackBuffer(), dev().RenderTargetSurface(small)));
    EXPECT_FALSE(dev().RenderTargetSurface(MakeTexture(1, 1, {kRed}))) << "a plain texture has no target surface";
}

TEST_F(GfxDeviceTest, ReadSurface_SeesEveryFrameAsPresented) {
    // Each frame's colour differs from the frame before, so a read that saw the previous frame
    // would fail.
    const Argb kColours[] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00};
    const Rgba kExpected[] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 255}};
    for (int frame = 0; frame < 4; ++frame) {
        dev().Clear(ClearTarget, kColours[frame], 1.0f);
        dev().Present();
        EXPECT_EQ(Pixel(30, 30), kExpected[frame]) << "frame " << frame;
    }
}

TEST_F(GfxDeviceTest, Buffers_DrawIndexedAndRefuseRangesOutsideThem) {
    // Room for exactly four vertices and six indices.
    const VertexBufferId vb = dev().CreateVertexBuffer(VertexFormat::PositionColorTex, 4);
    const IndexBufferId ib = dev().CreateIndexBuffer(6);
    const VertexPct quad[4] = {{-1, 1, 0.5f, kRedArgb, 0, 0}, {1, 1, 0.5f, kRedArgb, 0, 0},
                               {-1, -1, 0.5f, kRedArgb, 0, 0}, {1, -1, 0.5f, kRedArgb, 0, 0}};
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    ASSERT_TRUE(dev().WriteVertices(vb, 0, VertexBytes(quad)));
    ASSERT_TRUE(dev().WriteIndices(ib, 0, indices));
    // Starting at vertex 1, four vertices would need slots 1 to 4 in a buffer of 4.
    EXPECT_FALSE(dev().WriteVertices(vb, 1, VertexBytes(quad))) << "four vertices from 1 overrun a buffer of 4";

    // A two-triangle strip from vertex 1 needs four vertices, 1 to 4, one past the end.
    dev().Draw(vb, Primitive::TriangleStrip, 1, 2);          // needs vertices 1..4: refused
    dev().DrawIndexed(vb, ib, Primitive::TriangleList, 1, 0, 2);  // index 3 + base 1 overruns: refused
    dev().DrawIndexed(vb, ib, Primitive::TriangleList, 0, 0, 3);  // 9 indices of 6: refused
    EXPECT_EQ(Pixel(32, 32), kBlack);
    // The valid call: six indices from 0, two triangles covering the whole screen.
    dev().DrawIndexed(vb, ib, Primitive::TriangleList, 0, 0, 2);
    EXPECT_EQ(Pixel(2, 2), kRed);
    EXPECT_EQ(Pixel(61, 61), kRed);
}

TEST_F(GfxDeviceTest, Textures_UpdateInPlaceAndRefuseBadImages) {
    const TextureId t = MakeTexture(2, 2, std::vector<Rgba>(4, kRed), true);
    ASSERT_TRUE(t);
    // The size comes back as width then height.
    EXPECT_EQ(dev().TextureSize(t), (std::array<int, 2>{2, 2}));
    dev().SetTexture(t);
    dev().Stage().colorOp = TextureOp::SelectArg1;
    // 16 bytes: four blue RGBA pixels, exactly 2 x 2.
    const std::vector<uint8_t> blue = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    EXPECT_TRUE(dev().UpdateTexture(t, ImageView{2, 2, blue}));
    // 1 x 4 holds the same number of bytes but not the texture's 2 x 2 shape.
    EXPECT_FALSE(dev().UpdateTexture(t, ImageView{1, 4, blue})) << "a different size is refused";
    EXPECT_FALSE(dev().CreateTexture(ImageView{4, 4, blue}, false)) << "16 bytes cannot hold 4 x 4 pixels";
    DrawQuad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF);
    // Blue means the good update landed and the refused calls left it alone.
    EXPECT_EQ(Pixel(32, 32), (Rgba{0, 0, 255, 255}));
}

TEST_F(GfxDeviceTest, Textures_KeepTheirOwnImagesWhileTexturesComeAndGo) {
    // Textures of one size share storage that grows and reuses freed places; each must still show
    // its own image, as must textures of other sizes and the mip levels of a minified one.
    const auto solid = [](int i) { return Rgba{(i * 40) % 256, 255 - (i * 25) % 256, (i * 90) % 256, 255}; };
    std::vector<TextureId> same;
    // Same-size textures alternate with and without mipmaps.
    for (int i = 0; i < 9; ++i) same.push_back(MakeTexture(4, 4, std::vector<Rgba>(16, solid(i)), i % 2 == 0));
    const TextureId other = MakeTexture(8, 2, std::vector<Rgba>(16, solid(20)));
    // Destroying one and making another of the same size right after tests reuse of the freed
    // place.
    dev().DestroyTexture(same[3]);
    same[3] = MakeTexture(4, 4, std::vector<Rgba>(16, solid(30)), false);
    std::vector<Rgba> checker;
    // (column + row) % 2, a one-texel checker whose 8 x 8 blocks average to grey.
    for (int i = 0; i < 64 * 64; ++i) checker.push_back((i % 64 + i / 64) % 2 ? Rgba{255, 255, 255, 255} : kBlack);
    const TextureId minified = MakeTexture(64, 64, checker, true);

    dev().Stage().colorOp = TextureOp::SelectArg1;
    const auto shown = [&](TextureId t) {
        dev().SetTexture(t);
        DrawQuad(-1, -1, 1, 1, 0.5f, 0xFFFFFFFF);
        return Pixel(32, 32);
    };
    for (int i = 0; i < 9; ++i) EXPECT_EQ(shown(same[size_t(i)]), solid(i == 3 ? 30 : i)) << "texture " << i;
    EXPECT_EQ(shown(other), solid(20));

    // Large images (over a megabyte a layer) grow their storage a layer or two at a time.
    for (bool mipmaps : {true, false}) {
        std::vector<TextureId> large;
        // 512 x 512 x 4 bytes is 1,048,576 bytes a level-0 image.
        for (int i = 0; i < 5; ++i) large.push_back(MakeTexture(512, 512, std::vector<Rgba>(512 * 512, solid(40 + i)), mipmaps));
        dev().DestroyTexture(large[1]);
        large[1] = MakeTexture(512, 512, std::vector<Rgba>(512 * 512, solid(50)), mipmaps);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(shown(large[size_t(i)]), solid(i == 1 ? 50 : 40 + i)) << "large texture " << i << " " << mipmaps;
        for (TextureId t : large) dev().DestroyTexture(t);
    }

    // 64 x 64 texels over 8 x 8 pixels: the 8 x 8 level, a mean grey where the checker cancels out.
    dev().Sampler().magFilter = dev().Sampler().minFilter = dev().Sampler().mipFilter = Filter::Point;
    dev().SetTexture(minified);
    dev().Clear(ClearTarget, 0xFF000000, 1.0f);
    DrawScreenQuad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
    EXPECT_TRUE(Near(Pixel(4, 4), Rgba{128, 128, 128, 255}, 2)) << Pixel(4, 4);
}

TEST_F(GfxDeviceTest, Textures_KeepTheirImagesAndLevelsWhenStorageIsCompacted) {
    const auto solid = [](int i) { return Rgba{(i * 40) % 256, 255 - (i * 25) % 256, (i * 90) % 256, 255}; };
    // Two of a size with mips whose small levels differ from the top one: a different colour in
    // each 2 x 2 quarter averages to grey at the 1 x 1 level.
    const auto quarters = [](int i) {
        std::vector<Rgba> texels(16);
        // Column t % 4 and row t / 4: the top-left and bottom-right 2 x 2 quarters take the dark
        // colour, the other two white, so the top-left texel is dark and the 1 x 1 level averages
        // to (128, 128, (255 + i * 60) / 2).
        for (int t = 0; t < 16; ++t) texels[size_t(t)] = ((t % 4) / 2 + (t / 8)) % 2 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, i * 60, 255};
        return texels;
    };
    std::vector<TextureId> flat, mipped;
    for (int i = 0; i < 8; ++i) flat.push_back(MakeTexture(4, 4, std::vector<Rgba>(16, solid(i))));
    for (int i = 0; i < 4; ++i) mipped.push_back(MakeTexture(4, 4, quarters(i), true));
    // Gaps left by destroyed textures of both kinds give compaction something to move.
    for (int i : {0, 2, 3, 6}) dev().DestroyTexture(flat[size_t(i)]);
    dev().DestroyTexture(mipped[1]);
    // Survivors may change places here, so every later check shows whether a texture kept its own
    // image and levels.
    dev().CompactTextures();
    const TextureId later = MakeTexture(4, 4, std::vector<Rgba>(16, solid(9)));  // into the compacted storage

    dev().Stage().colorOp = TextureOp::SelectArg1;
    dev().Sampler().magFilter = dev().Sampler().minFilter = dev().Sampler().mipFilter = Filter::Point;
    const auto shown = [&](TextureId t, float size) {
        dev().SetTexture(t);
        dev().Clear(ClearTarget, 0xFF000000, 1.0f);
        DrawScreenQuad(-0.5f, -0.5f, size - 0.5f, size - 0.5f, 0xFFFFFFFF);
        // At size 4 pixel (0, 0) shows the top-left texel of level 0; at size 1 it shows the 1 x 1
        // level.
        return Pixel(0, 0);
    };
    for (int i : {1, 4, 5, 7}) EXPECT_EQ(shown(flat[size_t(i)], 4), solid(i)) << "texture " << i;
    EXPECT_EQ(shown(later, 4), solid(9));
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(shown(mipped[size_t(i)], 4), (Rgba{0, 0, i * 60, 255})) << "top level of " << i;
        EXPECT_TRUE(Near(shown(mipped[size_t(i)], 1), Rgba{128, 128, (255 + i * 60) / 2, 255}, 2))
            << "1 x 1 level of " << i << ": " << Pixel(0, 0);
    }
}

// ---- present

TEST_F(GfxDeviceTest, Present_LetterboxesThroughTheGammaRamp) {
    dev().KeepPresentedImage(true);
    // 0xFF0A64C8 is opaque (10, 100, 200).
    dev().Clear(ClearTarget, 0xFF0A64C8, 1.0f);  // (10, 100, 200)
    dev().Present();
    int w = 0, h = 0;
    std::vector<uint8_t> shown = dev().PresentedImage(w, h);
    ASSERT_EQ(w, kWindowW);
    ASSERT_EQ(h, kWindowH);
    // Window column 48 is the middle of the letterboxed picture.
    EXPECT_EQ(At(shown, w, 48, 32), (Rgba{10, 100, 200, 255})) << "the identity ramp by default";
    EXPECT_EQ(At(shown, w, 8, 32), kBlack) << "bars left and right keep the 1:1 aspect";
    EXPECT_EQ(At(shown, w, 88, 32), kBlack);
    // Column 17 on row 0 lies just inside the picture, which runs from 16 to 79.
    EXPECT_EQ(At(shown, w, 17, 0), (Rgba{10, 100, 200, 255}));

    GammaRamp ramp = GammaRamp::Identity();
    // (255 - i) * 257 maps 8 bits to 16 and inverts them: red 10 becomes 245 * 257, shown as 245.
    for (int i = 0; i < 256; ++i) ramp.red[size_t(i)] = static_cast<uint16_t>((255 - i) * 257);
    // Only entry 200 of blue changes, which is exactly this colour's blue.
    ramp.blue[200] = 0;
    dev().SetGammaRamp(ramp);
    dev().Clear(ClearTarget, 0xFF0A64C8, 1.0f);
    dev().Present();
    shown = dev().PresentedImage(w, h);
    EXPECT_EQ(At(shown, w, 48, 32), (Rgba{245, 100, 0, 255})) << "each channel looks up its own table";
}

// A back buffer of the window's own size is shown pixel for pixel: every pixel where it was drawn,
// the picture upright, straight or through the ramp.
TEST_F(GfxDeviceTest, Present_OneToOneShowsEveryPixelUprightStraightOrThroughTheRamp) {
    // A back buffer of the window's own 96 x 64 needs no letterbox.
    device_.reset();
    std::string error;
    DeviceDesc desc;
    desc.width = kWindowW;
    desc.height = kWindowH;
    desc.vsync = false;
    device_ = platform_->services().system.CreateDevice(desc, error);
    ASSERT_TRUE(device_) << error;
    dev().KeepPresentedImage(true);
    // A pixel of its own colour in each corner, over a grey field.
    auto draw = [this] {
        dev().Clear(ClearTarget, 0xFF808080, 1.0f);
        const std::pair<int, int> corners[] = {{0, 0}, {kWindowW - 1, 0}, {0, kWindowH - 1}, {kWindowW - 1, kWindowH - 1}};
        const Argb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
        for (size_t i = 0; i < 4; ++i) {
            const float x = float(corners[i].first), y = float(corners[i].second);
            // One-pixel quads centred on the pixel centre cover only that pixel.
            DrawScreenQuad(x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f, colours[i]);
        }
        dev().Present();
    };
    draw();
    int w = 0, h = 0;
    std::vector<uint8_t> shown = dev().PresentedImage(w, h);
    ASSERT_EQ(w, kWindowW);
    ASSERT_EQ(h, kWindowH);
    // The identity ramp must leave every byte as the back buffer holds it.
    EXPECT_EQ(shown, dev().ReadSurface(dev().BackBuffer())) << "the identity ramp shows the back buffer as it is";
    EXPECT_EQ(At(shown, w, 0, 0), kRed) << "top left";
    EXPECT_EQ(At(shown, w, kWindowW - 1, kWindowH - 1), (Rgba{255, 255, 0, 255})) << "bottom right";

    GammaRamp ramp = GammaRamp::Identity();
    for (int i = 0; i < 256; ++i) ramp.green[size_t(i)] = static_cast<uint16_t>((255 - i) * 257);
    dev().SetGammaRamp(ramp);
    draw();
    shown = dev().PresentedImage(w, h);
    // Red (255, 0, 0) has green 0, which the inverted table turns into 255: yellow.
    EXPECT_EQ(At(shown, w, 0, 0), (Rgba{255, 255, 0, 255})) << "red, its green looked up";
    EXPECT_EQ(At(shown, w, kWindowW - 1, 0), kBlack) << "green turned off";
    EXPECT_EQ(At(shown, w, 0, kWindowH - 1), (Rgba{0, 255, 255, 255}));
    // The grey 128 has its green inverted to 127; red and blue stay 128.
    EXPECT_EQ(At(shown, w, 40, 30), (Rgba{128, 127, 128, 255})) << "the grey field";
}

TEST_F(GfxDeviceTest, CreateDevice_ReportsWhyWithoutAWindow) {
    // The device goes first, before the window it draws into.
    device_.reset();
    platform_->services().system.DestroyMainWindow();
    std::string error;
    // No window, so CreateDevice must return null and fill in an error text.
    EXPECT_EQ(platform_->services().system.CreateDevice(DeviceDesc{}, error), nullptr);
    EXPECT_FALSE(error.empty());
    const platform::WindowDesc window{"gfx test", 0, 0, kWindowW, kWindowH};
    // The window is shared by the whole suite, so it is made again for the tests that follow.
    ASSERT_TRUE(platform_->services().system.CreateMainWindow(window));
}

}  // namespace
