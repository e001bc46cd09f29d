#include "platform/gfx_gl_device.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>
#include <malloc.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gfx_gl_shaders.h"
#include "platform/letterbox.h"

namespace gfx {
namespace {

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a(i, k) * b(k, j);
            r(i, j) = sum;
        }
    return r;
}

// Inverse transpose of the upper 3x3, row-major; identity when singular.
std::array<float, 9> NormalMatrix(const Matrix& m) {
    const float a = m(0, 0), b = m(0, 1), c = m(0, 2);
    const float d = m(1, 0), e = m(1, 1), f = m(1, 2);
    const float g = m(2, 0), h = m(2, 1), i = m(2, 2);
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    if (std::fabs(det) < 1e-20f) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float s = 1.0f / det;
    // The inverse is the transposed cofactor matrix / det; its transpose is the cofactors / det.
    return {A * s, B * s, C * s,
            -(b * i - c * h) * s, (a * i - c * g) * s, -(a * h - b * g) * s,
            (b * f - c * e) * s, -(a * f - c * d) * s, (a * e - b * d) * s};
}

ColorF FromArgb(Argb c) {
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

GLenum ToGl(Compare c) {
    constexpr GLenum table[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return table[static_cast<size_t>(c)];
}

GLenum ToGl(Blend b) {
    constexpr GLenum table[] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR,
                                GL_ONE_MINUS_DST_COLOR};
    return table[static_cast<size_t>(b)];
}

GLenum ToGl(Primitive p) { return p == Primitive::TriangleStrip ? GL_TRIANGLE_STRIP : GL_TRIANGLES; }

int VertexCount(Primitive p, int primitives) {
    if (primitives <= 0) return 0;
    return p == Primitive::TriangleStrip ? primitives + 2 : primitives * 3;
}

GLint MinFilter(Filter min, Filter mip) {
    const bool linear = min == Filter::Linear;
    switch (mip) {
    case Filter::None: return linear ? GL_LINEAR : GL_NEAREST;
    case Filter::Point: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case Filter::Linear: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
    return GL_NEAREST;
}

// The uniforms of the scene programs (fixed function and techniques); each program has a subset.
// The switches of the fixed-function vertex stage and of the pixel stage are not among them: they
// are compiled into the programs.
enum class Uniform : uint8_t {
    Texture, TextureLayer, RemapDepth, HalfPixel, FogEnable, RangeFog, FogStart, FogEnd, FogColor, AlphaRef, Projection,
    // fixed function
    ViewportRect, WorldView, NormalMatrix, TextureMatrix, LightToward, LightDiffuse, LightSpecular, LightAmbient,
    MatDiffuse, MatAmbient, MatSpecular, MatEmissive, MatPower,
    // techniques
    Technique, World, View, Ia, Id, Is, RIa, RId, RIs, Ka, Kd, Ks, Power, LightDir, UvAdd, HasNormal, HasColor,
    Count
};
constexpr size_t kUniformCount = static_cast<size_t>(Uniform::Count);
constexpr const char* kUniformNames[kUniformCount] = {
    "uTexture", "uTextureLayer", "uRemapDepth", "uHalfPixel", "uFogEnable", "uRangeFog", "uFogStart", "uFogEnd",
    "uFogColor", "uAlphaRef", "uProjection",
    "uViewportRect", "uWorldView", "uNormalMatrix", "uTextureMatrix", "uLightToward", "uLightDiffuse",
    "uLightSpecular", "uLightAmbient", "uMatDiffuse", "uMatAmbient", "uMatSpecular", "uMatEmissive", "uMatPower",
    "uTechnique", "uWorld", "uView", "uIa", "uId", "uIs", "uRIa", "uRId", "uRIs", "uKa", "uKd", "uKs", "uPower",
    "uLightDir", "uUvAdd", "uHasNormal", "uHasColor"};

// A scene program with its uniform locations (looked up once after linking; -1 where the program
// lacks one) and the value last sent for each, so that a draw sends only the uniforms that changed.
struct SceneProgram {
    GLuint id = 0;
    std::array<GLint, kUniformCount> locations{};
    std::array<std::array<uint32_t, 16>, kUniformCount> sent{};  // raw words of the last value
    std::array<uint8_t, kUniformCount> sentWords{};               // 0 until first sent

    void LookUpUniforms() {
        for (size_t i = 0; i < kUniformCount; ++i) locations[i] = glGetUniformLocation(id, kUniformNames[i]);
        sentWords.fill(0);
    }
    GLint Loc(Uniform u) const { return locations[static_cast<size_t>(u)]; }
    // True (and the value recorded as sent) when the program has the uniform and the value differs.
    bool Changed(Uniform u, const void* value, size_t words) {
        const size_t i = static_cast<size_t>(u);
        if (locations[i] < 0) return false;
        if (sentWords[i] == words && std::memcmp(sent[i].data(), value, words * 4) == 0) return false;
        std::memcpy(sent[i].data(), value, words * 4);
        sentWords[i] = static_cast<uint8_t>(words);
        return true;
    }
    void Set(Uniform u, int v) {
        if (Changed(u, &v, 1)) glUniform1i(Loc(u), v);
    }
    void Set(Uniform u, bool v) { Set(u, v ? 1 : 0); }
    void Set(Uniform u, float v) {
        if (Changed(u, &v, 1)) glUniform1f(Loc(u), v);
    }
    void Set(Uniform u, float x, float y) {
        const float v[2] = {x, y};
        if (Changed(u, v, 2)) glUniform2fv(Loc(u), 1, v);
    }
    void Set(Uniform u, float x, float y, float z) {
        const float v[3] = {x, y, z};
        if (Changed(u, v, 3)) glUniform3fv(Loc(u), 1, v);
    }
    void Set(Uniform u, float x, float y, float z, float w) {
        const float v[4] = {x, y, z, w};
        if (Changed(u, v, 4)) glUniform4fv(Loc(u), 1, v);
    }
    void Set(Uniform u, const ColorF& c) { Set(u, c.r, c.g, c.b, c.a); }
    void Set(Uniform u, const Vec4& c) { Set(u, c.x, c.y, c.z, c.w); }
    void SetInts(Uniform u, int x, int y, int z) {
        const int v[3] = {x, y, z};
        if (Changed(u, v, 3)) glUniform3iv(Loc(u), 1, v);
    }
    // Row-major matrices, sent transposed so that GLSL sees them unchanged.
    void SetMatrix4(Uniform u, const float* m) {
        if (Changed(u, m, 16)) glUniformMatrix4fv(Loc(u), 1, GL_TRUE, m);
    }
    void SetMatrix3(Uniform u, const float* m) {
        if (Changed(u, m, 9)) glUniformMatrix3fv(Loc(u), 1, GL_TRUE, m);
    }
};

std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log;
}

GLuint CompileShader(GLenum kind, std::initializer_list<const char*> sources, const char* name, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    std::vector<const char*> parts(sources);
    glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = std::string("graphics: shader ") + name + " does not compile:\n" + ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint LinkProgram(GLuint vs, GLuint fs, const char* name, std::string& error) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("graphics: program ") + name + " does not link:\n" + log;
        glDeleteProgram(program);
        return 0;
    }
    // The linked program keeps what it needs; detached, the stages' compiled forms go with their
    // deletion instead of living as long as the program.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    return program;
}

// Every texture is a layer of a GL array texture: textures of one size and mip setting share the
// arrays of a pool, render targets have an array of their own (pool -1).
struct GlTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    bool mipmaps = false;
    bool renderTarget = false;
    int pool = -1;
    int layer = 0;
    bool opaque = false;  // every texel's alpha is 255 (never known of a render target)
};

// The arrays that hold the textures of one size and mip setting. A software rasteriser (llvmpipe)
// copies its whole pixel-stage state, tens of kilobytes, at every texture change; between layers of
// one array only a vertex-stage uniform changes, which made frames with thousands of draws over
// many small textures several times faster there.
struct TexturePool {
    GLuint id = 0;  // 0 while the pool holds no texture
    int width = 0, height = 0;
    bool mipmaps = false;
    int capacity = 0;            // layers allocated in the array
    std::vector<bool> used;      // per layer
    int usedCount = 0;
};

int LevelSize(int size, int level) { return std::max(1, size >> level); }

int MipLevelCount(int width, int height) {
    int levels = 1;
    for (int size = std::max(width, height); size > 1; size /= 2) ++levels;
    return levels;
}

// The next mip level of an RGBA8 image: each pixel the rounded mean of its 2x2 block (the last
// row or column repeats where a size is odd or 1).
std::vector<uint8_t> HalveImage(const uint8_t* rgba, int width, int height, int& outWidth, int& outHeight) {
    outWidth = std::max(1, width / 2);
    outHeight = std::max(1, height / 2);
    std::vector<uint8_t> out(static_cast<size_t>(outWidth) * static_cast<size_t>(outHeight) * 4);
    for (int y = 0; y < outHeight; ++y) {
        const int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
        for (int x = 0; x < outWidth; ++x) {
            const int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            for (int c = 0; c < 4; ++c) {
                const auto at = [&](int px, int py) {
                    return static_cast<unsigned>(rgba[(static_cast<size_t>(py) * static_cast<size_t>(width) +
                                                       static_cast<size_t>(px)) * 4 + static_cast<size_t>(c)]);
                };
                const unsigned sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                out[(static_cast<size_t>(y) * static_cast<size_t>(outWidth) + static_cast<size_t>(x)) * 4 +
                    static_cast<size_t>(c)] = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return out;
}

struct GlDepth {
    GLuint renderbuffer = 0;
    int width = 0, height = 0;
};

struct GlVertexBuffer {
    GLuint id = 0;
    VertexFormat format{};
    int count = 0;
    bool opaqueColors = false;  // every vertex written holds a colour of alpha 255 (or none)
};

// The byte of a vertex's colour alpha (colours are stored B, G, R, A); -1 for a format without colour.
constexpr int ColorAlphaOffset(VertexFormat f) {
    switch (f) {
    case VertexFormat::PositionColorTex: return 15;
    case VertexFormat::ScreenColorTex: return 19;
    case VertexFormat::PositionNormalTex: return -1;
    case VertexFormat::PositionNormalColorTex: return 27;
    }
    return -1;
}

// True when no vertex of the bytes has a colour alpha below 255.
bool ColorsOpaque(VertexFormat f, std::span<const std::byte> vertices) {
    const int offset = ColorAlphaOffset(f);
    if (offset < 0) return true;
    const size_t stride = static_cast<size_t>(VertexStride(f));
    for (size_t at = static_cast<size_t>(offset); at < vertices.size(); at += stride)
        if (vertices[at] != std::byte{255}) return false;
    return true;
}

bool ImageOpaque(const ImageView& image) {
    const size_t bytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    for (size_t at = 3; at < bytes; at += 4)
        if (image.rgba[at] != 255) return false;
    return true;
}

// The alpha test on the pixel stage's rounded alpha (0..255), as the scene pixel program makes it.
bool AlphaPasses(Compare func, int value, int ref) {
    switch (func) {
    case Compare::Never: return false;
    case Compare::Less: return value < ref;
    case Compare::Equal: return value == ref;
    case Compare::LessEqual: return value <= ref;
    case Compare::Greater: return value > ref;
    case Compare::NotEqual: return value != ref;
    case Compare::GreaterEqual: return value >= ref;
    case Compare::Always: return true;
    }
    return true;
}

struct GlIndexBuffer {
    GLuint id = 0;
    int count = 0;
    // The largest index written, to refuse draws whose indices leave the vertex buffer (after a
    // write of part of the buffer, the largest ever written there).
    int maxIndex = 0;
};

class GlDevice final : public Device {
public:
    GlDevice(SDL_Window* window, SDL_GLContext context, const DeviceDesc& desc)
        : Device(desc.width, desc.height), window_(window), context_(context), fullScreen_(desc.fullScreen) {}

    ~GlDevice() override {
        SDL_GL_MakeCurrent(window_, context_);
        ForgetQueuedFrame();
        ForgetHandedOverFrame();
        if (presentContext_) {
            SDL_GL_MakeCurrent(window_, presentContext_);
            glDeleteVertexArrays(1, &presentVao_);
            SDL_GL_MakeCurrent(window_, context_);
            SDL_GL_DeleteContext(presentContext_);
            glDeleteTextures(1, &spareBackBuffer_);
        }
        for (auto& [id, t] : textures_)
            if (t.pool < 0) glDeleteTextures(1, &t.id);
        for (TexturePool& pool : pools_)
            if (pool.id) glDeleteTextures(1, &pool.id);
        for (auto& [id, d] : depths_) glDeleteRenderbuffers(1, &d.renderbuffer);
        for (auto& [id, b] : vertexBuffers_) glDeleteBuffers(1, &b.id);
        for (auto& [id, b] : indexBuffers_) glDeleteBuffers(1, &b.id);
        const GLuint textures[] = {whiteTexture_, gammaTexture_};
        glDeleteTextures(2, textures);
        const GLuint samplers[] = {stageSampler_, linearSampler_, presentSampler_, nearestSampler_};
        glDeleteSamplers(4, samplers);
        const GLuint framebuffers[] = {drawFbo_, readFbo_, copyFbo_};
        glDeleteFramebuffers(3, framebuffers);
        glDeleteBuffers(1, &streamBuffer_);
        glDeleteVertexArrays(1, &vao_);
        for (auto& [key, program] : scenePrograms_) glDeleteProgram(program.id);
        for (GLuint p : present_)
            if (p) glDeleteProgram(p);
        if (fullScreen_) SDL_SetWindowFullscreen(window_, 0);
        SDL_GL_DeleteContext(context_);
    }

    bool Init(std::string& error) {
        clipControl_ = (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control")) &&
                       !std::getenv("ZBVN_GFX_NO_CLIP_CONTROL");
        if (clipControl_) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
        ReadScreenshotRequest();
        const bool software = IsSoftwareRasterizer();
        offscreen_ = !VideoDriverShowsWindows();
        if (software) KeepHeapForSoftwareRasterizer();
        glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers_);
        maxLayers_ = std::clamp(maxLayers_, 1, 2048);
        copyImage_ = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
        if (!BuildPrograms(error)) return false;

        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &streamBuffer_);
        glGenFramebuffers(1, &drawFbo_);
        glGenFramebuffers(1, &readFbo_);
        glGenFramebuffers(1, &copyFbo_);

        const uint8_t white[4] = {255, 255, 255, 255};
        whiteTexture_ = MakeGlTexture(1, 1, white);

        glGenTextures(1, &gammaTexture_);
        glBindTexture(GL_TEXTURE_2D, gammaTexture_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        SetGammaRamp(GammaRamp::Identity());

        glGenSamplers(1, &stageSampler_);
        glGenSamplers(1, &linearSampler_);
        glGenSamplers(1, &presentSampler_);
        glGenSamplers(1, &nearestSampler_);
        for (GLuint s : {linearSampler_, presentSampler_}) {
            glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, s == linearSampler_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        }
        glSamplerParameteri(presentSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(presentSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(nearestSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(nearestSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        ApplySampler(true);

        // The back buffer: a render target like any other, with its own depth surface.
        textures_[kBackBufferId] = GlTexture{MakeGlTexture(backWidth_, backHeight_, nullptr), backWidth_,
                                             backHeight_, false, true};
        depths_[kBackBufferId] = GlDepth{MakeRenderbuffer(backWidth_, backHeight_), backWidth_, backHeight_};
        target_ = BackBuffer();
        depth_ = BackBufferDepth();
        attachmentsDirty_ = true;

        glEnable(GL_SCISSOR_TEST);
        glFrontFace(GL_CCW);  // with y mirrored into the targets, clockwise on screen is CCW for GL
        const GLenum err = glGetError();
        if (err != GL_NO_ERROR) {
            error = "graphics: OpenGL error " + std::to_string(err) + " while starting the device";
            return false;
        }
        Clear(ClearTarget | ClearDepth, 0xFF000000, 1.0f);
        if (software && !offscreen_) StartPresentContext();
        return true;
    }

    // ---- textures

    TextureId CreateTexture(const ImageView& image, bool mipmaps) override {
        if (!ImageFits(image)) return {};
        GlTexture t{0, image.width, image.height, mipmaps, false};
        t.opaque = ImageOpaque(image);
        t.pool = PoolWithRoom(image.width, image.height, mipmaps);
        TexturePool& pool = pools_[static_cast<size_t>(t.pool)];
        t.layer = static_cast<int>(std::find(pool.used.begin(), pool.used.end(), false) - pool.used.begin());
        pool.used[static_cast<size_t>(t.layer)] = true;
        ++pool.usedCount;
        t.id = pool.id;
        UploadLayer(t, image.rgba.data());
        return AddTexture(t);
    }

    bool UpdateTexture(TextureId t, const ImageView& image) override {
        GlTexture* tex = FindTexture(t);
        if (!tex || tex->renderTarget || !ImageFits(image) || image.width != tex->width || image.height != tex->height)
            return false;
        UploadLayer(*tex, image.rgba.data());
        tex->opaque = ImageOpaque(image);
        return true;
    }

    // Cleared to transparent black by the device, with no image of it in memory on the way.
    TextureId CreateRenderTarget(int width, int height) override {
        if (width <= 0 || height <= 0) return {};
        const GLuint id = MakeGlTexture(width, height, nullptr);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFbo_);
        glFramebufferTextureLayer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, id, 0, 0);
        glDisable(GL_SCISSOR_TEST);
        const GLfloat zero[4] = {0, 0, 0, 0};
        glClearBufferfv(GL_COLOR, 0, zero);
        glEnable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        return AddTexture(GlTexture{id, width, height, false, true});
    }

    void DestroyTexture(TextureId t) override {
        if (t.value == kBackBufferId) return;
        auto it = textures_.find(t.value);
        if (it == textures_.end()) return;
        if (target_.value == t.value) SetRenderTarget(BackBuffer());
        ReleaseLayer(it->second);
        boundTexture_ = 0;
        textures_.erase(it);
        if (texture_ == t) texture_ = {};
    }

    // Each pool with free layers moves into an array just large enough for its textures; the
    // heap the arrays leave behind goes back to the system, which the per-frame keeping of freed
    // heap would not do by itself.
    void CompactTextures() override {
        if (copyImage_) {
            for (size_t i = 0; i < pools_.size(); ++i) {
                const TexturePool& pool = pools_[i];
                if (pool.id && pool.usedCount < pool.capacity) ShrinkPool(static_cast<int>(i));
            }
        }
        malloc_trim(0);
    }

    // A software rasteriser keeps most of a megabyte of compiled code a program, so the
    // programs a race made are let go on the way to the menus, and the menus' on the way back.
    void ReleaseStatePrograms() override {
        for (auto& [key, program] : scenePrograms_) glDeleteProgram(program.id);
        scenePrograms_.clear();
        lastScene_ = nullptr;
        boundProgram_ = 0;
        glUseProgram(0);
    }

    std::array<int, 2> TextureSize(TextureId t) const override {
        auto it = textures_.find(t.value);
        if (it == textures_.end() || t.value == kBackBufferId) return {0, 0};
        return {it->second.width, it->second.height};
    }

    // ---- targets

    SurfaceId RenderTargetSurface(TextureId t) const override {
        auto it = textures_.find(t.value);
        if (it == textures_.end() || !it->second.renderTarget) return {};
        return SurfaceId{t.value};
    }

    DepthId CreateDepthSurface(int width, int height) override {
        if (width <= 0 || height <= 0) return {};
        const uint32_t id = nextId_++;
        depths_[id] = GlDepth{MakeRenderbuffer(width, height), width, height};
        return DepthId{id};
    }

    void DestroyDepthSurface(DepthId d) override {
        if (d.value == kBackBufferId) return;
        auto it = depths_.find(d.value);
        if (it == depths_.end()) return;
        if (depth_ == d) SetDepthSurface({});
        glDeleteRenderbuffers(1, &it->second.renderbuffer);
        depths_.erase(it);
    }

    void SetRenderTarget(SurfaceId s) override {
        const GlTexture* tex = FindColorSurface(s);
        if (!tex) return;
        target_ = s;
        viewport_ = Viewport{0, 0, tex->width, tex->height, 0, 1};
        attachmentsDirty_ = true;
    }
    SurfaceId RenderTarget() const override { return target_; }

    void SetDepthSurface(DepthId d) override {
        if (d && !depths_.count(d.value)) return;
        depth_ = d;
        attachmentsDirty_ = true;
    }
    DepthId DepthSurface() const override { return depth_; }

    bool CopySurface(SurfaceId from, SurfaceId to) override {
        const GlTexture* src = FindColorSurface(from);
        const GlTexture* dst = FindColorSurface(to);
        if (!src || !dst || src == dst || src->width != dst->width || src->height != dst->height) return false;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
        glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, src->id, 0, src->layer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFbo_);
        glFramebufferTextureLayer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, dst->id, 0, dst->layer);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(0, 0, src->width, src->height, 0, 0, dst->width, dst->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glEnable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        return true;
    }

    std::vector<uint8_t> ReadSurface(SurfaceId s) override {
        const GlTexture* tex = FindColorSurface(s);
        if (!tex) return {};
        std::vector<uint8_t> pixels(static_cast<size_t>(tex->width) * static_cast<size_t>(tex->height) * 4);
        // Every draw and clear before the read must have landed: llvmpipe was seen to return the
        // previous frame's pixels here after a present, though a flush should have been enough.
        glFinish();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
        glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, tex->id, 0, tex->layer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Rows are stored top first already (scenes are drawn mirrored into every target).
        glReadPixels(0, 0, tex->width, tex->height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        return pixels;
    }

    // ---- buffers

    VertexBufferId CreateVertexBuffer(VertexFormat format, int vertexCount) override {
        if (vertexCount <= 0) return {};
        GlVertexBuffer vb{0, format, vertexCount};
        glGenBuffers(1, &vb.id);
        glBindBuffer(GL_ARRAY_BUFFER, vb.id);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount) * VertexStride(format), nullptr, GL_DYNAMIC_DRAW);
        boundVertexBuffer_ = 0;
        const uint32_t id = nextId_++;
        vertexBuffers_[id] = vb;
        return VertexBufferId{id};
    }

    bool WriteVertices(VertexBufferId vb, int firstVertex, std::span<const std::byte> vertices) override {
        auto it = vertexBuffers_.find(vb.value);
        if (it == vertexBuffers_.end()) return false;
        const size_t stride = static_cast<size_t>(VertexStride(it->second.format));
        if (firstVertex < 0 || vertices.size() % stride != 0 ||
            static_cast<size_t>(firstVertex) + vertices.size() / stride > static_cast<size_t>(it->second.count))
            return false;
        glBindBuffer(GL_ARRAY_BUFFER, it->second.id);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(static_cast<size_t>(firstVertex) * stride),
                        static_cast<GLsizeiptr>(vertices.size()), vertices.data());
        boundVertexBuffer_ = 0;
        GlVertexBuffer& b = it->second;
        const bool opaque = ColorsOpaque(b.format, vertices);
        const bool whole = firstVertex == 0 && vertices.size() / stride == static_cast<size_t>(b.count);
        b.opaqueColors = whole ? opaque : b.opaqueColors && opaque;
        return true;
    }

    void DestroyVertexBuffer(VertexBufferId vb) override {
        auto it = vertexBuffers_.find(vb.value);
        if (it == vertexBuffers_.end()) return;
        glDeleteBuffers(1, &it->second.id);
        vertexBuffers_.erase(it);
        boundVertexBuffer_ = 0;
    }

    IndexBufferId CreateIndexBuffer(int indexCount) override {
        if (indexCount <= 0) return {};
        GlIndexBuffer ib{0, indexCount, 0};
        const std::vector<uint16_t> zero(static_cast<size_t>(indexCount), 0);
        glGenBuffers(1, &ib.id);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib.id);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount) * 2, zero.data(), GL_DYNAMIC_DRAW);
        boundIndexBuffer_ = ib.id;
        const uint32_t id = nextId_++;
        indexBuffers_[id] = std::move(ib);
        return IndexBufferId{id};
    }

    bool WriteIndices(IndexBufferId ib, int firstIndex, std::span<const uint16_t> indices) override {
        auto it = indexBuffers_.find(ib.value);
        if (it == indexBuffers_.end()) return false;
        GlIndexBuffer& b = it->second;
        if (firstIndex < 0 || static_cast<size_t>(firstIndex) + indices.size() > static_cast<size_t>(b.count)) return false;
        const int written = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
        const bool whole = firstIndex == 0 && indices.size() == static_cast<size_t>(b.count);
        b.maxIndex = whole ? written : std::max(b.maxIndex, written);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.id);
        boundIndexBuffer_ = b.id;
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(firstIndex) * 2,
                        static_cast<GLsizeiptr>(indices.size()) * 2, indices.data());
        return true;
    }

    void DestroyIndexBuffer(IndexBufferId ib) override {
        auto it = indexBuffers_.find(ib.value);
        if (it == indexBuffers_.end()) return;
        glDeleteBuffers(1, &it->second.id);
        if (boundIndexBuffer_ == it->second.id) boundIndexBuffer_ = 0;
        indexBuffers_.erase(it);
    }

    // ---- drawing

    void Draw(VertexBufferId vb, Primitive type, int firstVertex, int primitiveCount) override {
        auto it = vertexBuffers_.find(vb.value);
        const int count = VertexCount(type, primitiveCount);
        if (it == vertexBuffers_.end() || count == 0 || firstVertex < 0 || firstVertex + count > it->second.count) return;
        if (!Prepare(it->second.id, it->second.format, it->second.opaqueColors)) return;
        glDrawArrays(ToGl(type), firstVertex, count);
    }

    void DrawIndexed(VertexBufferId vb, IndexBufferId ib, Primitive type, int baseVertex, int firstIndex,
                     int primitiveCount) override {
        auto v = vertexBuffers_.find(vb.value);
        auto i = indexBuffers_.find(ib.value);
        const int count = VertexCount(type, primitiveCount);
        if (v == vertexBuffers_.end() || i == indexBuffers_.end() || count == 0 || firstIndex < 0 || baseVertex < 0 ||
            firstIndex + count > i->second.count ||
            baseVertex + i->second.maxIndex >= v->second.count)
            return;
        if (!Prepare(v->second.id, v->second.format, v->second.opaqueColors)) return;
        if (boundIndexBuffer_ != i->second.id) {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, i->second.id);
            boundIndexBuffer_ = i->second.id;
        }
        glDrawElementsBaseVertex(ToGl(type), count, GL_UNSIGNED_SHORT,
                                 reinterpret_cast<const void*>(static_cast<uintptr_t>(firstIndex) * 2), baseVertex);
    }

    void DrawFromMemory(VertexFormat format, Primitive type, int primitiveCount,
                        std::span<const std::byte> vertices) override {
        const int count = VertexCount(type, primitiveCount);
        const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(VertexStride(format));
        if (count == 0 || vertices.size() < bytes) return;
        const int first = StreamVertices(vertices.first(bytes), VertexStride(format));
        if (first < 0) return;
        if (!Prepare(streamBuffer_, format, ColorsOpaque(format, vertices.first(bytes)))) return;
        glDrawArrays(ToGl(type), first, count);
    }

    void Clear(uint8_t flags, Argb color, float z) override {
        BindTarget();
        ApplyViewport();
        GLbitfield mask = 0;
        if (flags & ClearTarget) {
            const ColorF c = FromArgb(color);
            glClearColor(c.r, c.g, c.b, c.a);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if ((flags & ClearDepth) && depth_) {
            glDepthMask(GL_TRUE);
            applied_.zWrite = true;
            glClearDepth(z);
            // The stencil is never used; clearing it (to 0) with the depth makes the clear a plain
            // fill of the depth-stencil words where llvmpipe would read, mask and write each one.
            mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        }
        if (mask) glClear(mask);
    }

    // ---- frame

    void Present() override {
        if (presentContext_) {
            QueuePresent();
            ShowQueuedFrame(std::chrono::microseconds::max());
            return;
        }
        const WindowCopy copy = NextWindowCopy(textures_[kBackBufferId].id);
        if (offscreen_ && !copy.keep && !copy.shot) {
            HandOverOffscreenFrame();
            return;
        }
        DrawBackBufferToWindow(copy);
        SDL_GL_SwapWindow(window_);
        InvalidateCache();
    }

    void QueuePresent() override {
        if (!presentContext_) {
            Present();
            return;
        }
        // The frame before goes up first: a swap waits for everything handed to the rasteriser
        // before it, so it must not come after this frame.
        ShowQueuedFrame(std::chrono::microseconds::max());
        const WindowCopy copy = NextWindowCopy(textures_[kBackBufferId].id);
        queued_ = QueuedFrame{copy, glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)};
        glFlush();  // the rasteriser starts on this frame now, while the caller goes on
        // The next frame is drawn into the other back buffer while this one is drawn and shown.
        std::swap(textures_[kBackBufferId].id, spareBackBuffer_);
        attachmentsDirty_ = true;
        InvalidateCache();
        if (copy.keep || copy.shot) ShowQueuedFrame(std::chrono::microseconds::max());
    }

    bool ShowQueuedFrame(std::chrono::microseconds wait) override {
        if (!queued_.drawn) return true;
        const auto limit = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::clamp(wait, std::chrono::microseconds(0), std::chrono::microseconds(std::chrono::hours(1))));
        // No flush: what has been drawn since stays unsubmitted, so that the swap does not wait for it.
        if (glClientWaitSync(queued_.drawn, 0, GLuint64(limit.count())) == GL_TIMEOUT_EXPIRED) return false;
        const WindowCopy copy = queued_.copy;
        ForgetQueuedFrame();
        // The copy to the window and the swap go through the present context. Switching to it
        // leaves this context's unsubmitted drawing where it is (its release flushes nothing).
        SDL_GL_MakeCurrent(window_, presentContext_);
        DrawBackBufferToWindow(copy);
        SDL_GL_SwapWindow(window_);
        SDL_GL_MakeCurrent(window_, context_);
        return true;
    }

    void SetGammaRamp(const GammaRamp& ramp) override {
        std::array<uint16_t, 256 * 4> texels{};
        for (size_t i = 0; i < 256; ++i) {
            texels[i * 4 + 0] = ramp.red[i];
            texels[i * 4 + 1] = ramp.green[i];
            texels[i * 4 + 2] = ramp.blue[i];
            texels[i * 4 + 3] = 65535;
        }
        glBindTexture(GL_TEXTURE_2D, gammaTexture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16, 256, 1, 0, GL_RGBA, GL_UNSIGNED_SHORT, texels.data());
        boundTexture_ = 0;
        identityGamma_ = ramp == GammaRamp::Identity();
    }

    void KeepPresentedImage(bool keep) override { keepPresented_ = keep; }

    std::vector<uint8_t> PresentedImage(int& width, int& height) const override {
        width = presentedWidth_;
        height = presentedHeight_;
        return presented_;
    }

    bool LoadEffect(std::string& error) override {
        if (effectLoaded_) return true;
        // The techniques' pass as the effect states it: texture x diffuse, the specular added.
        effectLoaded_ = SceneProgramFor(kTechniqueVertex, TechniquePixelKey(true, false, false, Compare::Always), error);
        glUseProgram(0);
        boundProgram_ = 0;
        return effectLoaded_;
    }
    bool EffectLoaded() const override { return effectLoaded_; }

private:
    // What a present copies to the window: the back buffer's image, and whether the window image is
    // kept (tests) or written out (screenshots) as present number `count`.
    struct WindowCopy {
        GLuint image = 0;
        bool keep = false, shot = false;
        long count = 0;
    };

    WindowCopy NextWindowCopy(GLuint image) {
        ++presentCount_;
        const bool shot = std::find(shotAt_.begin(), shotAt_.end(), presentCount_) != shotAt_.end();
        return WindowCopy{image, keepPresented_, shot, presentCount_};
    }

    // The back buffer over the window, scaled to fit with black bars beside it, through the gamma
    // ramp; kept and written out when asked for (tests, screenshots).
    void DrawBackBufferToWindow(const WindowCopy& copy) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window_, &width, &height);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        const platform::Letterbox box = platform::FitLetterbox(width, height, backWidth_, backHeight_);
        // The bars beside the picture, when it does not fill the window.
        if (box.width != width || box.height != height) {
            glViewport(0, 0, width, height);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glViewport(box.x, box.y, box.width, box.height);
        const bool oneToOne = box.width == backWidth_ && box.height == backHeight_;
        if (oneToOne && identityGamma_ && !presentContext_) {
            // Pixel for pixel and unchanged: a copy, turned upright for the window.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
            glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, copy.image, 0, 0);
            glBlitFramebuffer(0, 0, backWidth_, backHeight_, box.x, box.y + box.height, box.x + box.width, box.y,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        } else {
            // Scaled, through the ramp, or from the present context (which shares no framebuffer
            // objects to blit from): a full-window draw.
            glUseProgram(present_[(oneToOne ? 1 : 0) + (identityGamma_ ? 0 : 2)]);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, gammaTexture_);
            glBindSampler(1, nearestSampler_);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D_ARRAY, copy.image);
            glBindSampler(0, presentSampler_);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        if (copy.keep || copy.shot) {
            presented_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, presented_.data());
            FlipRows(presented_, width, height);
            presentedWidth_ = width;
            presentedHeight_ = height;
        }
        if (copy.shot) {
            const std::string path = shotDir_ + "/present_" + std::to_string(copy.count) + ".png";
            stbi_write_png(path.c_str(), width, height, 4, presented_.data(), width * 4);
        }
    }

    // A window that is never shown (the offscreen video driver) gets no copy of a frame unless the
    // picture is asked for: the frame is handed over to be drawn, and the present waits only for
    // the frame before it, so that one frame is drawn while the next is set up. Reading a render
    // target back makes a software rasteriser finish all it was handed first, so a copy at every
    // present would hold the caller until the whole frame was drawn.
    void HandOverOffscreenFrame() {
        GLsync previous = handedOver_;
        handedOver_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        if (previous) {
            glClientWaitSync(previous, 0, GLuint64(std::chrono::nanoseconds(std::chrono::hours(1)).count()));
            glDeleteSync(previous);
        }
    }

    void ForgetQueuedFrame() {
        if (queued_.drawn) glDeleteSync(queued_.drawn);
        queued_ = {};
    }

    void ForgetHandedOverFrame() {
        if (handedOver_) glDeleteSync(handedOver_);
        handedOver_ = nullptr;
    }

    // A software rasteriser draws everything handed to it in order, and a swap waits for all of it.
    // Frames therefore go up through a second context sharing this one's objects: once a frame is
    // drawn it is copied to the window and swapped there, while this context's drawing of the next
    // frame (into the other back buffer) is not yet handed over. That needs this context to keep
    // its drawing unsubmitted when it is switched away from; without that, presents stay here.
    void StartPresentContext() {
        GLint release = GL_CONTEXT_RELEASE_BEHAVIOR_FLUSH;
        glGetIntegerv(GL_CONTEXT_RELEASE_BEHAVIOR, &release);
        if (glGetError() != GL_NO_ERROR || release != GL_NONE) return;
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
        presentContext_ = SDL_GL_CreateContext(window_);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
        if (presentContext_) {
            glGenVertexArrays(1, &presentVao_);
            glBindVertexArray(presentVao_);
        }
        SDL_GL_MakeCurrent(window_, context_);
        if (presentContext_) spareBackBuffer_ = MakeGlTexture(backWidth_, backHeight_, nullptr);
    }

    // ---- set-up helpers

    bool BuildPrograms(std::string& error) {
        using namespace glsl;
        const GLuint presentVs = CompileShader(GL_VERTEX_SHADER, {kPresentVertex}, "present", error);
        if (!presentVs) return false;
        // Index: bit 0 one to one, bit 1 through the gamma ramp.
        for (int i = 0; i < 4; ++i) {
            const char* oneToOne = (i & 1) ? "#define PRESENT_ONE_TO_ONE true\n" : "#define PRESENT_ONE_TO_ONE false\n";
            const char* gamma = (i & 2) ? "#define PRESENT_GAMMA true\n" : "#define PRESENT_GAMMA false\n";
            const GLuint fs =
                CompileShader(GL_FRAGMENT_SHADER, {"#version 330 core\n", oneToOne, gamma, kPresentFragment}, "present pixels", error);
            if (fs) {
                present_[i] = LinkProgram(presentVs, fs, "present", error);
                glDeleteShader(fs);
            }
            if (!present_[i]) break;
            glUseProgram(present_[i]);
            glUniform1i(glGetUniformLocation(present_[i], "uImage"), 0);
            glUniform1i(glGetUniformLocation(present_[i], "uGamma"), 1);
        }
        glDeleteShader(presentVs);
        glUseProgram(0);
        if (std::find(present_.begin(), present_.end(), 0u) != present_.end()) return false;
        // The variant of the default states, built now so that a shader that cannot be built is
        // reported at start-up; the others are built when first used.
        if (!SceneProgramFor(FixedKey(false, VertexFormat::PositionNormalColorTex),
                             FixedPixelKey(false, true, states_.alphaTest ? states_.alphaFunc : Compare::Always), error))
            return false;
        boundProgram_ = 0;
        return true;
    }

    // The switches of the fixed-function vertex program that the states select, one bit each;
    // switches that cannot matter under the others are left clear so that such states share a program.
    static constexpr uint32_t kPreTransformed = 1, kHasNormal = 2, kHasColor = 4, kLighting = 8, kSpecularEnable = 16,
                              kLightEnable = 32, kDiffuseFromVertex = 64, kFogEnable = 128, kRangeFog = 256,
                              kReflectionTexCoord = 512, kTextureTransform = 1024;
    // In place of the switches: the techniques' vertex stage.
    static constexpr uint32_t kTechniqueVertex = 1u << 31;

    uint32_t FixedKey(bool preTransformed, VertexFormat format) const {
        const bool hasColor = format != VertexFormat::PositionNormalTex;
        if (preTransformed) return kPreTransformed | (hasColor ? kHasColor : 0);
        const RenderStates& s = states_;
        uint32_t key = hasColor ? kHasColor : 0;
        if (format == VertexFormat::PositionNormalTex || format == VertexFormat::PositionNormalColorTex) key |= kHasNormal;
        if (s.lighting) {
            key |= kLighting;
            if (s.lightEnable) key |= kLightEnable | (s.specularEnable ? kSpecularEnable : 0);
            if (hasColor && s.colorVertex && s.diffuseSource == MaterialSource::VertexColor) key |= kDiffuseFromVertex;
        }
        if (s.fogEnable) key |= kFogEnable | (s.rangeFog ? kRangeFog : 0);
        if (stage_.texCoord == TexCoordSource::CameraSpaceReflection) key |= kReflectionTexCoord;
        if (stage_.textureTransform) key |= kTextureTransform;
        return key;
    }

    // The switches of the pixel stage (FS_* of its source): the stage's colour and alpha ops and
    // arguments, whether the texture is sampled, the specular sum, fog and the alpha test's comparison.
    static uint32_t PixelKey(const TextureStage& stage, bool textured, bool addSpecular, bool fog, Compare alphaFunc) {
        const auto op = [](TextureOp o) { return static_cast<uint32_t>(o); };
        const auto arg = [](TextureArg a) { return static_cast<uint32_t>(a); };
        return op(stage.colorOp) | arg(stage.colorArg1) << 3 | arg(stage.colorArg2) << 4 | op(stage.alphaOp) << 5 |
               arg(stage.alphaArg1) << 8 | arg(stage.alphaArg2) << 9 | uint32_t(textured) << 10 |
               uint32_t(addSpecular) << 11 | uint32_t(fog) << 12 | static_cast<uint32_t>(alphaFunc) << 13;
    }
    uint32_t FixedPixelKey(bool preTransformed, bool textured, Compare alphaFunc) const {
        const RenderStates& s = states_;
        const bool samples = stage_.colorArg1 == TextureArg::Texture || stage_.colorArg2 == TextureArg::Texture ||
                             stage_.alphaArg1 == TextureArg::Texture || stage_.alphaArg2 == TextureArg::Texture;
        return PixelKey(stage_, textured && samples, s.lighting && s.specularEnable && !preTransformed,
                        s.fogEnable && !preTransformed, alphaFunc);
    }
    static uint32_t TechniquePixelKey(bool addSpecular, bool textured, bool fog, Compare alphaFunc) {
        TextureStage stage;  // texture x diffuse for colour and alpha
        stage.colorOp = stage.alphaOp = TextureOp::Modulate;
        stage.colorArg1 = stage.alphaArg1 = TextureArg::Texture;
        stage.colorArg2 = stage.alphaArg2 = TextureArg::Diffuse;
        return PixelKey(stage, textured, addSpecular, fog, alphaFunc);
    }

    // The program of a vertex stage (the fixed-function switches, or kTechniqueVertex) and pixel
    // switches, built on first use; null (with the reason in error) when it cannot be built.
    SceneProgram* SceneProgramFor(uint32_t vertexKey, uint32_t pixelKey, std::string& error) {
        const uint64_t key = uint64_t(pixelKey) << 32 | vertexKey;
        if (lastScene_ && lastSceneKey_ == key) return lastScene_;
        auto it = scenePrograms_.find(key);
        if (it == scenePrograms_.end()) {
            std::string vertexDefines, pixelDefines;
            auto define = [&vertexDefines, vertexKey](const char* name, uint32_t bit) {
                vertexDefines += std::string("#define ") + name + ((vertexKey & bit) ? " true\n" : " false\n");
            };
            define("FF_PRE_TRANSFORMED", kPreTransformed);
            define("FF_HAS_NORMAL", kHasNormal);
            define("FF_HAS_COLOR", kHasColor);
            define("FF_LIGHTING", kLighting);
            define("FF_SPECULAR_ENABLE", kSpecularEnable);
            define("FF_LIGHT_ENABLE", kLightEnable);
            define("FF_DIFFUSE_FROM_VERTEX", kDiffuseFromVertex);
            define("FF_FOG_ENABLE", kFogEnable);
            define("FF_RANGE_FOG", kRangeFog);
            define("FF_REFLECTION_TEX_COORD", kReflectionTexCoord);
            define("FF_TEXTURE_TRANSFORM", kTextureTransform);
            auto value = [&pixelDefines, pixelKey](const char* name, int shift, uint32_t mask, bool boolean) {
                const uint32_t v = (pixelKey >> shift) & mask;
                pixelDefines += std::string("#define ") + name + " " + (boolean ? (v ? "true" : "false") : std::to_string(v)) + "\n";
            };
            value("FS_COLOR_OP", 0, 7, false);
            value("FS_COLOR_ARG1", 3, 1, false);
            value("FS_COLOR_ARG2", 4, 1, false);
            value("FS_ALPHA_OP", 5, 7, false);
            value("FS_ALPHA_ARG1", 8, 1, false);
            value("FS_ALPHA_ARG2", 9, 1, false);
            value("FS_TEXTURED", 10, 1, true);
            value("FS_ADD_SPECULAR", 11, 1, true);
            value("FS_FOG", 12, 1, true);
            value("FS_ALPHA_FUNC", 13, 7, false);
            const bool technique = vertexKey == kTechniqueVertex;
            const GLuint vs =
                technique ? CompileShader(GL_VERTEX_SHADER, {glsl::kTargetCommon, glsl::kVertexInputs, glsl::kTechniqueVertex},
                                          "techniques", error)
                          : CompileShader(GL_VERTEX_SHADER,
                                          {glsl::kTargetCommon, vertexDefines.c_str(), glsl::kVertexInputs, glsl::kFixedVertex},
                                          "fixed function", error);
            const GLuint fs =
                vs ? CompileShader(GL_FRAGMENT_SHADER, {"#version 330 core\n", pixelDefines.c_str(), glsl::kSceneFragment},
                                   "scene pixels", error)
                   : 0;
            SceneProgram program;
            if (fs) program.id = LinkProgram(vs, fs, technique ? "techniques" : "fixed function", error);
            for (GLuint shader : {vs, fs})
                if (shader) glDeleteShader(shader);
            if (!program.id) return nullptr;
            InitSceneProgram(program);
            boundProgram_ = program.id;
            it = scenePrograms_.emplace(key, std::move(program)).first;
        }
        lastSceneKey_ = key;
        lastScene_ = &it->second;
        return lastScene_;
    }

    void InitSceneProgram(SceneProgram& p) {
        glUseProgram(p.id);
        p.LookUpUniforms();
        p.Set(Uniform::Texture, 0);
        p.Set(Uniform::RemapDepth, !clipControl_);
    }

    // A software rasteriser (llvmpipe) stores each queued scene in heap blocks, tens of megabytes a
    // frame with every texture change copying its shader state, and frees them after each flush.
    // glibc's default trimming then hands those pages back to the kernel at every flush and the
    // next scene faults them in again, which costs more than the copies. Keep freed heap instead.
    // The top pad stays glibc's own: it is also what a trim keeps, and a larger one kept some
    // 7 MB of used pages resident after every compaction for nothing.
    static void KeepHeapForSoftwareRasterizer() { mallopt(M_TRIM_THRESHOLD, 128 << 20); }

    static bool IsSoftwareRasterizer() {
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
    }

    static bool ImageFits(const ImageView& image) {
        return image.width > 0 && image.height > 0 && image.width <= 16384 && image.height <= 16384 &&
               image.rgba.size() >= static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4;
    }

    // An array texture of `layers` layers with every level of its size allocated (one level without
    // mipmaps, which completes whatever mip filter the sampler asks for); bound on unit 0.
    GLuint MakeArrayTexture(int width, int height, int layers, bool mipmaps) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D_ARRAY, id);
        boundTexture_ = 0;
        const int levels = mipmaps ? MipLevelCount(width, height) : 1;
        for (int l = 0; l < levels; ++l)
            glTexImage3D(GL_TEXTURE_2D_ARRAY, l, GL_RGBA8, LevelSize(width, l), LevelSize(height, l), layers, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, levels - 1);
        return id;
    }

    // A render target (or the white texture): an array of its own with one layer.
    GLuint MakeGlTexture(int width, int height, const uint8_t* rgba) {
        const GLuint id = MakeArrayTexture(width, height, 1, false);
        if (rgba) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, 0, width, height, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        }
        return id;
    }

    // Writes a texture's image into its layer, with its mip levels made here (the whole array's
    // levels would be rebuilt by the driver's mipmap generation).
    void UploadLayer(const GlTexture& t, const uint8_t* rgba) {
        glBindTexture(GL_TEXTURE_2D_ARRAY, t.id);
        boundTexture_ = 0;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, t.layer, t.width, t.height, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        if (!t.mipmaps) return;
        std::vector<uint8_t> level;
        int w = t.width, h = t.height;
        for (int l = 1; l < MipLevelCount(t.width, t.height); ++l) {
            int nw = 0, nh = 0;
            level = HalveImage(l == 1 ? rgba : level.data(), w, h, nw, nh);
            w = nw;
            h = nh;
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, l, 0, 0, t.layer, w, h, 1, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        }
    }

    // Bytes of one layer of a pool, every level included.
    static size_t LayerBytes(int width, int height, bool mipmaps) {
        size_t bytes = 0;
        const int levels = mipmaps ? MipLevelCount(width, height) : 1;
        for (int l = 0; l < levels; ++l)
            bytes += static_cast<size_t>(LevelSize(width, l)) * static_cast<size_t>(LevelSize(height, l)) * 4;
        return bytes;
    }

    // Pictures of this many bytes and more each get an array of their own: they are few and drawn
    // a few times a frame, and an array of them would grow by copying megabytes, old and new
    // arrays both held meanwhile.
    static constexpr size_t kOwnArrayBytes = size_t(256) << 10;

    // A pool of this size and mip setting with a free layer: a free layer of an existing array, the
    // array grown (doubling, up to the driver's layer limit), or a new pool.
    int PoolWithRoom(int width, int height, bool mipmaps) {
        const bool shared = LayerBytes(width, height, mipmaps) < kOwnArrayBytes;
        int empty = -1;
        for (size_t i = 0; i < pools_.size(); ++i) {
            TexturePool& pool = pools_[i];
            if (!pool.id) {
                if (empty < 0) empty = static_cast<int>(i);
                continue;
            }
            if (!shared || pool.width != width || pool.height != height || pool.mipmaps != mipmaps) continue;
            if (pool.usedCount < pool.capacity) return static_cast<int>(i);
            if (pool.capacity < maxLayers_) {
                GrowPool(static_cast<int>(i), std::min(pool.capacity + GrowthStep(pool), maxLayers_));
                return static_cast<int>(i);
            }
        }
        if (empty < 0) {
            empty = static_cast<int>(pools_.size());
            pools_.emplace_back();
        }
        TexturePool& pool = pools_[static_cast<size_t>(empty)];
        pool = TexturePool{};
        pool.width = width;
        pool.height = height;
        pool.mipmaps = mipmaps;
        pool.capacity = 1;  // a size used once costs no more than its texture
        pool.used.assign(static_cast<size_t>(pool.capacity), false);
        pool.id = MakeArrayTexture(width, height, pool.capacity, mipmaps);
        return empty;
    }

    // How many layers a full pool grows by: doubling, but by no more than kPoolGrowthBytes of
    // layers (at least one). Free layers cost memory like used ones (a software rasteriser keeps
    // and clears every layer of an array), so large images grow their pool a few layers at a time.
    static int GrowthStep(const TexturePool& pool) {
        constexpr size_t kPoolGrowthBytes = size_t(2) << 20;
        const size_t layers = std::max<size_t>(1, kPoolGrowthBytes / LayerBytes(pool.width, pool.height, pool.mipmaps));
        return static_cast<int>(std::min(layers, static_cast<size_t>(pool.capacity)));
    }

    // Moves a pool into a larger array, copying every layer and level, and repoints its textures.
    void GrowPool(int index, int capacity) {
        TexturePool& pool = pools_[static_cast<size_t>(index)];
        const GLuint old = pool.id;
        const GLuint grown = MakeArrayTexture(pool.width, pool.height, capacity, pool.mipmaps);
        std::vector<uint8_t> pixels;
        const int levels = pool.mipmaps ? MipLevelCount(pool.width, pool.height) : 1;
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int l = 0; l < levels; ++l) {
            const int w = LevelSize(pool.width, l), h = LevelSize(pool.height, l);
            if (copyImage_) {
                glCopyImageSubData(old, GL_TEXTURE_2D_ARRAY, l, 0, 0, 0, grown, GL_TEXTURE_2D_ARRAY, l, 0, 0, 0, w, h,
                                   pool.capacity);
                continue;
            }
            pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4 * static_cast<size_t>(pool.capacity));
            glBindTexture(GL_TEXTURE_2D_ARRAY, old);
            glGetTexImage(GL_TEXTURE_2D_ARRAY, l, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glBindTexture(GL_TEXTURE_2D_ARRAY, grown);
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, l, 0, 0, 0, w, h, pool.capacity, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        }
        glDeleteTextures(1, &old);
        boundTexture_ = 0;
        pool.id = grown;
        pool.capacity = capacity;
        pool.used.resize(static_cast<size_t>(capacity), false);
        for (auto& [id, t] : textures_)
            if (t.pool == index) t.id = grown;
    }

    // Moves a pool's textures into an array of exactly their number, in the order of their layers.
    void ShrinkPool(int index) {
        TexturePool& pool = pools_[static_cast<size_t>(index)];
        const GLuint old = pool.id;
        const GLuint packed = MakeArrayTexture(pool.width, pool.height, pool.usedCount, pool.mipmaps);
        const int levels = pool.mipmaps ? MipLevelCount(pool.width, pool.height) : 1;
        std::vector<int> newLayer(static_cast<size_t>(pool.capacity), -1);
        int next = 0;
        for (int layer = 0; layer < pool.capacity; ++layer) {
            if (!pool.used[static_cast<size_t>(layer)]) continue;
            newLayer[static_cast<size_t>(layer)] = next;
            for (int l = 0; l < levels; ++l)
                glCopyImageSubData(old, GL_TEXTURE_2D_ARRAY, l, 0, 0, layer, packed, GL_TEXTURE_2D_ARRAY, l, 0, 0, next,
                                   LevelSize(pool.width, l), LevelSize(pool.height, l), 1);
            ++next;
        }
        glDeleteTextures(1, &old);
        boundTexture_ = 0;
        pool.id = packed;
        pool.capacity = pool.usedCount;
        pool.used.assign(static_cast<size_t>(pool.capacity), true);
        for (auto& [id, t] : textures_)
            if (t.pool == index) {
                t.id = packed;
                t.layer = newLayer[static_cast<size_t>(t.layer)];
            }
    }

    // Frees a texture's layer, and its pool's array once the pool holds no texture.
    void ReleaseLayer(const GlTexture& t) {
        if (t.pool < 0) {
            glDeleteTextures(1, &t.id);
            return;
        }
        TexturePool& pool = pools_[static_cast<size_t>(t.pool)];
        pool.used[static_cast<size_t>(t.layer)] = false;
        if (--pool.usedCount > 0) return;
        glDeleteTextures(1, &pool.id);
        pool = TexturePool{};
    }

    static GLuint MakeRenderbuffer(int width, int height) {
        GLuint id = 0;
        glGenRenderbuffers(1, &id);
        glBindRenderbuffer(GL_RENDERBUFFER, id);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        return id;
    }

    TextureId AddTexture(const GlTexture& t) {
        const uint32_t id = nextId_++;
        textures_[id] = t;
        return TextureId{id};
    }

    GlTexture* FindTexture(TextureId t) {
        if (t.value == kBackBufferId) return nullptr;
        auto it = textures_.find(t.value);
        return it == textures_.end() ? nullptr : &it->second;
    }

    const GlTexture* FindColorSurface(SurfaceId s) const {
        auto it = textures_.find(s.value);
        return it == textures_.end() || !it->second.renderTarget ? nullptr : &it->second;
    }

    static void FlipRows(std::vector<uint8_t>& pixels, int width, int height) {
        const size_t row = static_cast<size_t>(width) * 4;
        std::vector<uint8_t> tmp(row);
        for (int y = 0; y < height / 2; ++y) {
            uint8_t* a = pixels.data() + static_cast<size_t>(y) * row;
            uint8_t* b = pixels.data() + static_cast<size_t>(height - 1 - y) * row;
            std::memcpy(tmp.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, tmp.data(), row);
        }
    }

    // Appends vertices to the stream buffer and gives the index of the first one (-1 when the
    // buffer cannot be mapped). The buffer is filled front to back through unsynchronised maps of
    // ranges no draw has used yet; when full it gets a fresh store (the old one lives on until the
    // draws reading it are done), so writing never waits for the GPU.
    int StreamVertices(std::span<const std::byte> bytes, int stride) {
        const size_t size = bytes.size();
        const size_t step = static_cast<size_t>(stride);
        size_t offset = (streamUsed_ + step - 1) / step * step;
        glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
        if (offset + size > streamCapacity_) {
            streamCapacity_ = std::max(streamCapacity_, std::max(kStreamBytes, size));
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity_), nullptr, GL_STREAM_DRAW);
            offset = 0;
        }
        void* to = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        if (!to) return -1;
        std::memcpy(to, bytes.data(), size);
        if (!glUnmapBuffer(GL_ARRAY_BUFFER)) {
            streamUsed_ = streamCapacity_;  // contents lost: start a fresh store next time
            return -1;
        }
        streamUsed_ = offset + size;
        return static_cast<int>(offset / step);
    }

    // ---- per-draw state application; each piece is sent only when it changed

    void InvalidateCache() {
        cacheValid_ = false;
        attachmentsDirty_ = true;
        boundProgram_ = 0;
        boundTexture_ = 0;
        boundVertexBuffer_ = 0;
        boundSampler_ = 0;
        appliedViewport_ = Viewport{-1, -1, -1, -1, -1, -1};
    }

    void BindTarget() {
        if (!attachmentsDirty_) return;
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        const GlTexture& target = textures_[target_.value];
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target.id, 0, target.layer);
        const GLuint rb = depth_ ? depths_[depth_.value].renderbuffer : 0;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
        attachmentsDirty_ = false;
        glEnable(GL_SCISSOR_TEST);
    }

    void ApplyViewport() {
        if (viewport_ == appliedViewport_) return;
        const Viewport& v = viewport_;
        // Targets hold the picture top row first, so D3D's top-left rectangle is used as is.
        glViewport(v.x, v.y, v.width, v.height);
        glScissor(v.x, v.y, std::max(v.width, 0), std::max(v.height, 0));
        glDepthRange(v.minZ, v.maxZ);
        appliedViewport_ = v;
    }

    // The states of the next draw, with blending as the draw needs it.
    void ApplyRasterStates(bool blend) {
        const RenderStates& s = states_;
        const bool all = !cacheValid_;
        if (all || s.cull != applied_.cull) {
            if (s.cull == CullMode::None) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(s.cull == CullMode::Ccw ? GL_BACK : GL_FRONT);
            }
        }
        if (all || s.fill != applied_.fill)
            glPolygonMode(GL_FRONT_AND_BACK, s.fill == FillMode::Wireframe ? GL_LINE : GL_FILL);
        if (all || s.zEnable != applied_.zEnable) s.zEnable ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        if (all || s.zWrite != applied_.zWrite) glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
        if (all || s.zFunc != applied_.zFunc) glDepthFunc(ToGl(s.zFunc));
        if (all || blend != applied_.alphaBlend) blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        if (all || s.srcBlend != applied_.srcBlend || s.destBlend != applied_.destBlend)
            glBlendFunc(ToGl(s.srcBlend), ToGl(s.destBlend));
        applied_ = s;
        applied_.alphaBlend = blend;
        cacheValid_ = true;
    }

    void ApplySampler(bool force) {
        if (!force && sampler_ == appliedSampler_) return;
        const SamplerStates& s = sampler_;
        glSamplerParameteri(stageSampler_, GL_TEXTURE_MAG_FILTER, s.magFilter == Filter::Linear ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(stageSampler_, GL_TEXTURE_MIN_FILTER, MinFilter(s.minFilter, s.mipFilter));
        glSamplerParameterf(stageSampler_, GL_TEXTURE_LOD_BIAS, s.mipLodBias);
        glSamplerParameterf(stageSampler_, GL_TEXTURE_MIN_LOD, static_cast<float>(std::max(s.maxMipLevel, 0)));
        glSamplerParameteri(stageSampler_, GL_TEXTURE_WRAP_S, s.addressU == Address::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glSamplerParameteri(stageSampler_, GL_TEXTURE_WRAP_T, s.addressV == Address::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        // The techniques set only the filters: the bias, the level and the addressing stay the stage's.
        glSamplerParameterf(linearSampler_, GL_TEXTURE_LOD_BIAS, s.mipLodBias);
        glSamplerParameterf(linearSampler_, GL_TEXTURE_MIN_LOD, static_cast<float>(std::max(s.maxMipLevel, 0)));
        glSamplerParameteri(linearSampler_, GL_TEXTURE_WRAP_S, s.addressU == Address::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glSamplerParameteri(linearSampler_, GL_TEXTURE_WRAP_T, s.addressV == Address::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        appliedSampler_ = s;
    }

    void BindVertexFormat(GLuint buffer, VertexFormat format) {
        if (boundVertexBuffer_ == buffer && boundFormat_ == format) return;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        const GLsizei stride = VertexStride(format);
        auto attrib = [stride](GLuint loc, GLint size, GLenum type, bool normalized, int offset) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, size, type, normalized ? GL_TRUE : GL_FALSE, stride,
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
        };
        auto absent = [](GLuint loc, float x, float y, float z, float w) {
            glDisableVertexAttribArray(loc);
            glVertexAttrib4f(loc, x, y, z, w);
        };
        switch (format) {
        case VertexFormat::PositionColorTex:
            attrib(0, 3, GL_FLOAT, false, 0);
            absent(1, 0, 0, 0, 0);
            attrib(2, GL_BGRA, GL_UNSIGNED_BYTE, true, 12);
            attrib(3, 2, GL_FLOAT, false, 16);
            break;
        case VertexFormat::ScreenColorTex:
            attrib(0, 4, GL_FLOAT, false, 0);
            absent(1, 0, 0, 0, 0);
            attrib(2, GL_BGRA, GL_UNSIGNED_BYTE, true, 16);
            attrib(3, 2, GL_FLOAT, false, 20);
            break;
        case VertexFormat::PositionNormalTex:
            attrib(0, 3, GL_FLOAT, false, 0);
            attrib(1, 3, GL_FLOAT, false, 12);
            absent(2, 1, 1, 1, 1);
            attrib(3, 2, GL_FLOAT, false, 24);
            break;
        case VertexFormat::PositionNormalColorTex:
            attrib(0, 3, GL_FLOAT, false, 0);
            attrib(1, 3, GL_FLOAT, false, 12);
            attrib(2, GL_BGRA, GL_UNSIGNED_BYTE, true, 24);
            attrib(3, 2, GL_FLOAT, false, 28);
            break;
        }
        boundVertexBuffer_ = buffer;
        boundFormat_ = format;
    }

    void SetCommonUniforms(SceneProgram& p, const RenderStates& s, const Viewport& v) {
        p.Set(Uniform::HalfPixel, 1.0f / static_cast<float>(std::max(v.width, 1)),
              -1.0f / static_cast<float>(std::max(v.height, 1)));
        p.Set(Uniform::FogEnable, s.fogEnable);
        p.Set(Uniform::RangeFog, s.rangeFog);
        p.Set(Uniform::FogStart, s.fogStart);
        p.Set(Uniform::FogEnd, s.fogEnd);
        if (s.fogColor != fogColorArgb_) {
            fogColorArgb_ = s.fogColor;
            fogColor_ = FromArgb(s.fogColor);
        }
        p.Set(Uniform::FogColor, fogColor_.r, fogColor_.g, fogColor_.b);
        p.Set(Uniform::AlphaRef, static_cast<float>(s.alphaRef));
    }

    // World x view, its normal matrix and the light direction in camera space, recomputed only
    // when the world or view matrix or the light direction changed.
    void UpdateCameraValues() {
        const Matrix& world = Transform(TransformKind::World);
        const Matrix& view = Transform(TransformKind::View);
        const Vec3 d = states_.light.direction;
        if (cameraValid_ && world == cameraWorld_ && view == cameraView_ && d == cameraLightDirection_) return;
        cameraWorld_ = world;
        cameraView_ = view;
        cameraLightDirection_ = d;
        cameraValid_ = true;
        worldView_ = Multiply(world, view);
        normalMatrix_ = NormalMatrix(worldView_);
        // The light's world direction into camera space, turned to point at the light.
        Vec3 l{d.x * view(0, 0) + d.y * view(1, 0) + d.z * view(2, 0), d.x * view(0, 1) + d.y * view(1, 1) + d.z * view(2, 1),
               d.x * view(0, 2) + d.y * view(1, 2) + d.z * view(2, 2)};
        const float len = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
        lightToward_ = len > 0 ? Vec3{-l.x / len, -l.y / len, -l.z / len} : Vec3{};
    }

    void UploadFixed(SceneProgram& p, bool preTransformed) {
        const RenderStates& s = states_;
        const Viewport& v = viewport_;
        SetCommonUniforms(p, s, v);
        p.Set(Uniform::ViewportRect, static_cast<float>(v.x), static_cast<float>(v.y),
              static_cast<float>(std::max(v.width, 1)), static_cast<float>(std::max(v.height, 1)));
        if (preTransformed) return;  // its program uses none of the values below
        UpdateCameraValues();
        p.SetMatrix4(Uniform::WorldView, worldView_.m.data());
        p.SetMatrix4(Uniform::Projection, Transform(TransformKind::Projection).m.data());
        p.SetMatrix3(Uniform::NormalMatrix, normalMatrix_.data());
        p.SetMatrix4(Uniform::TextureMatrix, Transform(TransformKind::Texture0).m.data());
        p.Set(Uniform::LightToward, lightToward_.x, lightToward_.y, lightToward_.z);
        p.Set(Uniform::LightDiffuse, s.light.diffuse);
        p.Set(Uniform::LightSpecular, s.light.specular);
        p.Set(Uniform::LightAmbient, s.light.ambient);
        p.Set(Uniform::MatDiffuse, s.material.diffuse);
        p.Set(Uniform::MatAmbient, s.material.ambient);
        p.Set(Uniform::MatSpecular, s.material.specular);
        p.Set(Uniform::MatEmissive, s.material.emissive);
        p.Set(Uniform::MatPower, s.material.power);
    }

    void UploadTechnique(SceneProgram& p, VertexFormat format) {
        SetCommonUniforms(p, states_, viewport_);
        auto vec = [this](EffectParam e) { return effect_.vectors[static_cast<size_t>(e)]; };
        auto mat = [this](EffectMatrix e) { return effect_.matrices[static_cast<size_t>(e)].m.data(); };
        p.Set(Uniform::Technique, static_cast<int>(technique_));
        p.SetMatrix4(Uniform::World, mat(EffectMatrix::World));
        p.SetMatrix4(Uniform::View, mat(EffectMatrix::View));
        p.SetMatrix4(Uniform::Projection, mat(EffectMatrix::Projection));
        p.Set(Uniform::Ia, vec(EffectParam::AmbientIntensity));
        p.Set(Uniform::Id, vec(EffectParam::DiffuseIntensity));
        p.Set(Uniform::Is, vec(EffectParam::SpecularIntensity));
        p.Set(Uniform::RIa, vec(EffectParam::RoadAmbient));
        p.Set(Uniform::RId, vec(EffectParam::RoadDiffuse));
        p.Set(Uniform::RIs, vec(EffectParam::RoadSpecular));
        p.Set(Uniform::Ka, vec(EffectParam::MaterialAmbient));
        p.Set(Uniform::Kd, vec(EffectParam::MaterialDiffuse));
        p.Set(Uniform::Ks, vec(EffectParam::MaterialSpecular));
        p.Set(Uniform::Power, static_cast<int>(vec(EffectParam::MaterialPower).x));
        const Vec4 dir = vec(EffectParam::LightDirection);
        p.Set(Uniform::LightDir, dir.x, dir.y, dir.z);
        const Vec4 uv = vec(EffectParam::UvAdd);
        p.Set(Uniform::UvAdd, uv.x, uv.y);
        p.Set(Uniform::HasNormal, format == VertexFormat::PositionNormalTex || format == VertexFormat::PositionNormalColorTex);
        p.Set(Uniform::HasColor, format != VertexFormat::PositionNormalTex);
    }

    // Whether every pixel of the draw leaves the texture stage with alpha 1 (texels, colours and
    // lighting as the states, the texture and the vertices make them).
    bool AlphaIsOne(VertexFormat format, bool technique, const GlTexture* tex, bool colorsOpaque) const {
        const RenderStates& s = states_;
        const bool hasColor = format != VertexFormat::PositionNormalTex;
        const bool textureOne = !tex || tex->opaque;
        bool diffuseOne;
        if (technique && technique_ != Technique::UvAnimation) {
            // clamp(I_a k_a + I_d k_d max(0, N.L)): at least its ambient part.
            const bool road = technique_ == Technique::Road;
            auto w = [this](EffectParam p) { return effect_.vectors[static_cast<size_t>(p)].w; };
            const float ambient = w(road ? EffectParam::RoadAmbient : EffectParam::AmbientIntensity) * w(EffectParam::MaterialAmbient);
            const float diffuse = w(road ? EffectParam::RoadDiffuse : EffectParam::DiffuseIntensity) * w(EffectParam::MaterialDiffuse);
            diffuseOne = ambient >= 1.0f && diffuse >= 0.0f;
        } else if (technique || format == VertexFormat::ScreenColorTex || !s.lighting) {
            diffuseOne = !hasColor || colorsOpaque;
        } else {
            const bool fromVertex = hasColor && s.colorVertex && s.diffuseSource == MaterialSource::VertexColor;
            diffuseOne = fromVertex ? colorsOpaque : s.material.diffuse.a >= 1.0f;
        }
        const auto one = [&](TextureArg a) { return a == TextureArg::Texture ? textureOne : diffuseOne; };
        const TextureStage& stage = stage_;
        if (technique) return textureOne && diffuseOne;  // texture x diffuse
        switch (stage.alphaOp) {
        case TextureOp::Disable: return diffuseOne;
        case TextureOp::SelectArg1: return one(stage.alphaArg1);
        case TextureOp::SelectArg2: return one(stage.alphaArg2);
        case TextureOp::Modulate: return one(stage.alphaArg1) && one(stage.alphaArg2);
        case TextureOp::Add: return one(stage.alphaArg1) || one(stage.alphaArg2);
        }
        return false;
    }

    // Binds everything a draw needs; false when nothing is to be drawn: its program cannot be built,
    // or the alpha test refuses every pixel.
    //
    // A draw whose every alpha is 1 runs without the alpha test (it has one answer for the whole
    // draw) and without blending when blending by source alpha would copy the colour: the same
    // pixels, but a software rasteriser can then test depth before shading a pixel.
    bool Prepare(GLuint buffer, VertexFormat format, bool colorsOpaque) {
        const RenderStates& s = states_;
        const bool preTransformed = format == VertexFormat::ScreenColorTex;
        const bool useTechnique = technique_ != Technique::None && !preTransformed && effectLoaded_;
        const GlTexture* tex = FindTexture(texture_);
        const bool alphaOne = AlphaIsOne(format, useTechnique, tex, colorsOpaque);
        if (s.alphaTest && alphaOne && !AlphaPasses(s.alphaFunc, 255, s.alphaRef)) return false;
        const Compare alphaFunc = s.alphaTest && !alphaOne ? s.alphaFunc : Compare::Always;
        const bool copiesColor = alphaOne && (s.srcBlend == Blend::One || s.srcBlend == Blend::SrcAlpha) &&
                                 (s.destBlend == Blend::Zero || s.destBlend == Blend::InvSrcAlpha);
        BindTarget();
        ApplyViewport();
        ApplyRasterStates(s.alphaBlend && !copiesColor);
        BindVertexFormat(buffer, format);
        const uint32_t vertexKey = useTechnique ? kTechniqueVertex : FixedKey(preTransformed, format);
        const uint32_t pixelKey = useTechnique ? TechniquePixelKey(technique_ != Technique::UvAnimation, tex != nullptr,
                                                                   s.fogEnable, alphaFunc)
                                               : FixedPixelKey(preTransformed, tex != nullptr, alphaFunc);
        std::string error;
        SceneProgram* program = SceneProgramFor(vertexKey, pixelKey, error);
        if (!program) {
            if (!variantErrorShown_) std::fprintf(stderr, "%s\n", error.c_str());
            variantErrorShown_ = true;
            return false;
        }
        if (boundProgram_ != program->id) {
            glUseProgram(program->id);
            boundProgram_ = program->id;
        }
        if (useTechnique)
            UploadTechnique(*program, format);
        else
            UploadFixed(*program, preTransformed);

        const GLuint texId = tex ? tex->id : whiteTexture_;
        if (texId != boundTexture_) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D_ARRAY, texId);
            boundTexture_ = texId;
        }
        program->Set(Uniform::TextureLayer, tex ? tex->layer : 0);
        ApplySampler(false);
        const GLuint sampler = useTechnique ? linearSampler_ : stageSampler_;
        if (sampler != boundSampler_) {
            glBindSampler(0, sampler);
            boundSampler_ = sampler;
        }
        return true;
    }

    SDL_Window* window_;
    SDL_GLContext context_;
    bool fullScreen_;
    bool offscreen_ = false;         // the window is never shown
    GLsync handedOver_ = nullptr;    // the last frame handed over to an offscreen window
    bool clipControl_ = false;

    // Scene programs by pixel key (high word) and vertex key (low word), and the one used last.
    std::unordered_map<uint64_t, SceneProgram> scenePrograms_;
    uint64_t lastSceneKey_ = 0;
    SceneProgram* lastScene_ = nullptr;
    bool variantErrorShown_ = false;
    bool effectLoaded_ = false;  // the techniques' programs can be built
    // The present programs (bit 0 one to one, bit 1 through the ramp); the identity ramp maps every
    // value to itself.
    std::array<GLuint, 4> present_{};
    bool identityGamma_ = true;
    GLuint vao_ = 0, streamBuffer_ = 0;
    static constexpr size_t kStreamBytes = 1 << 20;
    size_t streamCapacity_ = 0, streamUsed_ = 0;  // bytes of the stream buffer's store, and used
    GLuint drawFbo_ = 0, readFbo_ = 0, copyFbo_ = 0;
    GLuint whiteTexture_ = 0, gammaTexture_ = 0;
    GLuint stageSampler_ = 0, linearSampler_ = 0, presentSampler_ = 0, nearestSampler_ = 0;

    std::unordered_map<uint32_t, GlTexture> textures_;
    std::vector<TexturePool> pools_;
    GLint maxLayers_ = 256;
    bool copyImage_ = false;  // arrays grow by a copy on the device rather than through memory
    std::unordered_map<uint32_t, GlDepth> depths_;
    std::unordered_map<uint32_t, GlVertexBuffer> vertexBuffers_;
    std::unordered_map<uint32_t, GlIndexBuffer> indexBuffers_;
    uint32_t nextId_ = kBackBufferId + 1;

    SurfaceId target_;
    DepthId depth_;
    bool attachmentsDirty_ = true;

    // What GL holds now, so unchanged states are not sent again.
    bool cacheValid_ = false;
    RenderStates applied_;
    SamplerStates appliedSampler_;
    Viewport appliedViewport_{-1, -1, -1, -1, -1, -1};
    GLuint boundProgram_ = 0, boundTexture_ = 0, boundVertexBuffer_ = 0, boundIndexBuffer_ = 0;
    VertexFormat boundFormat_{};
    GLuint boundSampler_ = 0;
    // Derived values of the fixed-function program and the inputs they were computed from.
    bool cameraValid_ = false;
    Matrix cameraWorld_, cameraView_, worldView_;
    Vec3 cameraLightDirection_, lightToward_;
    std::array<float, 9> normalMatrix_{};
    Argb fogColorArgb_ = 0;
    ColorF fogColor_{0, 0, 0, 0};

    bool keepPresented_ = false;
    // The present context (software rasterisers), the second back buffer, and the frame queued to
    // go up once `drawn` is signalled.
    SDL_GLContext presentContext_ = nullptr;
    GLuint presentVao_ = 0, spareBackBuffer_ = 0;
    struct QueuedFrame {
        WindowCopy copy;
        GLsync drawn = nullptr;
    } queued_;
    std::vector<uint8_t> presented_;
    int presentedWidth_ = 0, presentedHeight_ = 0;

    // Screenshots of a headless run (tests): with ZBVN_SCREENSHOT_DIR set, the presents counted
    // from 1 that ZBVN_SCREENSHOT_AT lists ("1,150") are written there as "present_<n>.png".
    void ReadScreenshotRequest() {
        const char* dir = std::getenv("ZBVN_SCREENSHOT_DIR");
        const char* at = std::getenv("ZBVN_SCREENSHOT_AT");
        if (!dir || !at) return;
        shotDir_ = dir;
        for (const char* p = at; *p;) {
            char* end = nullptr;
            const long n = std::strtol(p, &end, 10);
            if (end == p) break;
            if (n > 0) shotAt_.push_back(n);
            p = *end == ',' ? end + 1 : end;
        }
    }
    std::string shotDir_;
    std::vector<long> shotAt_;
    long presentCount_ = 0;
};

}  // namespace

namespace {

// Keeps the loaded OpenGL driver in memory until the process ends. SDL unloads it when video shuts
// down, and a driver unloaded before exit leaves whatever it never freed unattributable to leak
// checkers; kept loaded, its allocations can be named (and told apart from ours).
void PinGlDriver() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace

bool VideoDriverShowsWindows() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string_view name(driver);
    return name != "offscreen" && name != "dummy";
}

std::unique_ptr<Device> CreateGlDevice(SDL_Window* window, const DeviceDesc& desc, std::string& error) {
    if (!window) {
        error = "graphics: no window";
        return nullptr;
    }
    if (desc.width <= 0 || desc.height <= 0) {
        error = "graphics: bad back buffer size";
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    // Switching away from the context submits nothing where the driver allows it (see the present
    // context); where it does not, switches flush as usual.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RELEASE_BEHAVIOR, SDL_GL_CONTEXT_RELEASE_BEHAVIOR_NONE);
    // Pixel-format attributes stay as they were when the window (and its visual) was made; the
    // scene has its own depth buffer in the off-screen back buffer.
    if (desc.fullScreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("graphics: no OpenGL 3.3 context: ") + SDL_GetError();
        if (desc.fullScreen) SDL_SetWindowFullscreen(window, 0);
        return nullptr;
    }
    SDL_GL_SetSwapInterval(desc.vsync ? 1 : 0);
    PinGlDriver();
    auto device = std::make_unique<GlDevice>(window, context, desc);
    if (!device->Init(error)) return nullptr;
    return device;
}

}  // namespace gfx
