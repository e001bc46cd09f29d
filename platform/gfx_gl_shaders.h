#pragma once
// GLSL sources of the OpenGL device, compiled at device start-up. Matrices are uploaded so that
// GLSL sees the row-vector matrices unchanged: a point is transformed as `vec4(p, 1) * M`.

namespace gfx::glsl {

// Shared by every scene vertex program: from Direct3D clip space to what the GL target expects.
// Direct3D 9 puts pixel centres on integer coordinates, GL half a pixel further on, so geometry
// moves by half a pixel; y is mirrored so that row 0 of every target is the top of the picture;
// 0..1 clip depth is remapped to -1..1 only when the context cannot be told to use 0..1.
inline constexpr const char* kTargetCommon = R"GLSL(
#version 330 core
uniform vec2 uHalfPixel;   // (1 / viewport width, -1 / viewport height) in clip units
uniform bool uRemapDepth;
// Textures are layers of array textures; the layer is a vertex-stage value so that drawing with
// another texture of the same array leaves the pixel stage's state as it was.
uniform int uTextureLayer;
flat out int vTextureLayer;

// What every scene vertex program hands to the shared pixel stage.
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTexCoord;
out float vFog;

vec4 ToTarget(vec4 clip, bool addHalfPixel) {
    if (addHalfPixel) clip.xy += uHalfPixel * clip.w;
    clip.y = -clip.y;
    if (uRemapDepth) clip.z = 2.0 * clip.z - clip.w;
    return clip;
}

float FogFactor(bool enabled, bool range, vec3 cameraPos, float start, float end) {
    if (!enabled) return 1.0;
    float d = range ? length(cameraPos) : abs(cameraPos.z);
    return end == start ? (d < start ? 1.0 : 0.0) : clamp((end - d) / (end - start), 0.0, 1.0);
}
)GLSL";

// The vertex layout every scene program reads (placed before each vertex stage's source).
inline constexpr const char* kVertexInputs = R"GLSL(
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aTexCoord;
)GLSL";

// The fixed-function vertex stage: transforms, one directional light with the material or the
// vertex colour, reflection texture coordinates with the texture matrix, linear fog.
inline constexpr const char* kFixedVertex = R"GLSL(

// The switches are compile-time constants (FF_* defined before this source): each combination the
// states select is its own program, so a vertex runs only the work its states ask for.
const bool uPreTransformed = FF_PRE_TRANSFORMED;
const bool uHasNormal = FF_HAS_NORMAL;
const bool uHasColor = FF_HAS_COLOR;
const bool uLighting = FF_LIGHTING;
const bool uSpecularEnable = FF_SPECULAR_ENABLE;
const bool uLightEnable = FF_LIGHT_ENABLE;
const bool uDiffuseFromVertex = FF_DIFFUSE_FROM_VERTEX;
const bool uFogEnable = FF_FOG_ENABLE, uRangeFog = FF_RANGE_FOG;
const bool uReflectionTexCoord = FF_REFLECTION_TEX_COORD;
const bool uTextureTransform = FF_TEXTURE_TRANSFORM;

uniform vec4 uViewportRect;      // x, y, width, height in pixels
uniform mat4 uWorldView;
uniform mat4 uProjection;
uniform mat3 uNormalMatrix;      // inverse transpose of world x view
uniform vec3 uLightToward;       // camera space, unit vector towards the light
uniform vec4 uLightDiffuse, uLightSpecular, uLightAmbient;
uniform vec4 uMatDiffuse, uMatAmbient, uMatSpecular, uMatEmissive;
uniform float uMatPower;
uniform float uFogStart, uFogEnd;
uniform mat4 uTextureMatrix;

void main() {
    vTextureLayer = uTextureLayer;
    vTexCoord = aTexCoord;
    if (uPreTransformed) {
        // Screen pixels straight to clip space; w = 1 / rhw keeps texturing perspective-correct.
        float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
        vec2 ndc = vec2((aPosition.x + 0.5 - uViewportRect.x) * 2.0 / uViewportRect.z - 1.0,
                        1.0 - (aPosition.y + 0.5 - uViewportRect.y) * 2.0 / uViewportRect.w);
        gl_Position = ToTarget(vec4(ndc * w, aPosition.z * w, w), false);
        vDiffuse = uHasColor ? aColor : vec4(1.0);
        vSpecular = vec4(0.0);
        vFog = 1.0;
        return;
    }
    vec4 cameraPos = vec4(aPosition.xyz, 1.0) * uWorldView;
    gl_Position = ToTarget(cameraPos * uProjection, true);
    vec3 n = uHasNormal ? aNormal * uNormalMatrix : vec3(0.0);
    if (dot(n, n) > 0.0) n = normalize(n);

    if (uLighting) {
        vec4 diffuseMat = (uDiffuseFromVertex && uHasColor) ? aColor : uMatDiffuse;
        vec3 color = uMatEmissive.rgb;
        vec3 specular = vec3(0.0);
        if (uLightEnable) {
            float nDotL = max(dot(n, uLightToward), 0.0);
            color += uLightAmbient.rgb * uMatAmbient.rgb + uLightDiffuse.rgb * diffuseMat.rgb * nDotL;
            if (uSpecularEnable && uMatPower > 0.0) {
                vec3 h = normalize(normalize(-cameraPos.xyz) + uLightToward);
                specular = uLightSpecular.rgb * uMatSpecular.rgb * pow(max(dot(n, h), 0.0), uMatPower);
            }
        }
        vDiffuse = clamp(vec4(color, diffuseMat.a), 0.0, 1.0);
        vSpecular = vec4(clamp(specular, 0.0, 1.0), 0.0);
    } else {
        vDiffuse = uHasColor ? aColor : vec4(1.0);
        vSpecular = vec4(0.0);
    }

    vec4 coords = vec4(aTexCoord, 1.0, 0.0);
    if (uReflectionTexCoord) coords = vec4(reflect(normalize(cameraPos.xyz), n), 1.0);
    if (uTextureTransform) coords = coords * uTextureMatrix;
    vTexCoord = coords.xy;
    vFog = FogFactor(uFogEnable, uRangeFog, cameraPos.xyz, uFogStart, uFogEnd);
}
)GLSL";

// The effect's three techniques, per-vertex as the effect defines them: position = P x World x View,
// the normal through the 3x3 of World x View (no inverse transpose), specular power n / 4.
inline constexpr const char* kTechniqueVertex = R"GLSL(

uniform int uTechnique;          // 1 per-pixel, 2 road, 3 uv animation
uniform mat4 uWorld, uView, uProjection;
uniform vec4 uIa, uId, uIs;      // I_a, I_d, I_s
uniform vec4 uRIa, uRId, uRIs;   // RI_a, RI_d, RI_s
uniform vec4 uKa, uKd, uKs;
uniform int uPower;              // n
uniform vec3 uLightDir;          // lightDir, a view-space direction
uniform vec2 uUvAdd;
uniform bool uHasNormal;
uniform bool uHasColor;
uniform bool uFogEnable, uRangeFog;
uniform float uFogStart, uFogEnd;

void main() {
    vTextureLayer = uTextureLayer;
    mat4 worldView = uWorld * uView;
    vec4 p = vec4(aPosition.xyz, 1.0) * worldView;
    gl_Position = ToTarget(p * uProjection, true);
    vFog = FogFactor(uFogEnable, uRangeFog, p.xyz, uFogStart, uFogEnd);
    if (uTechnique == 3) {
        vDiffuse = uHasColor ? aColor : vec4(1.0);
        vSpecular = vec4(0.0);
        vTexCoord = aTexCoord + uUvAdd;
        return;
    }
    vec3 n = uHasNormal ? aNormal * mat3(worldView) : vec3(0.0);
    if (dot(n, n) > 0.0) n = normalize(n);
    vec3 l = -uLightDir;
    vec3 r = 2.0 * dot(n, l) * n - l;
    if (dot(r, r) > 0.0) r = normalize(r);
    vec3 v = -normalize(p.xyz);
    float diffuseTerm = max(0.0, dot(n, l));
    float specularTerm = pow(max(0.0, dot(r, v)), float(uPower / 4));
    bool road = uTechnique == 2;
    vec4 ia = road ? uRIa : uIa, id = road ? uRId : uId, is = road ? uRIs : uIs;
    vDiffuse = clamp(ia * uKa + id * uKd * diffuseTerm, 0.0, 1.0);
    vSpecular = clamp(is * uKs * specularTerm, 0.0, 1.0);
    vTexCoord = aTexCoord;
}
)GLSL";

// Texture stage 0, the specular sum, fog and the alpha test; shared by the fixed function and the
// techniques (which set the stage to texture x diffuse). Placed after "#version" and the FS_*
// switches the states select, compile-time constants so that a pixel runs only the work its states
// ask for: FS_COLOR_OP, FS_COLOR_ARG1, FS_COLOR_ARG2 and the same for alpha (the stage's op and
// arguments as numbered below), FS_TEXTURED (false: the texture is white, not sampled),
// FS_ADD_SPECULAR, FS_FOG (false: the fog factor is 1 everywhere) and FS_ALPHA_FUNC (the alpha
// test's comparison, 7 = always: no test, so the depth test can run before the pixel's shading).
inline constexpr const char* kSceneFragment = R"GLSL(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTexCoord;
in float vFog;
flat in int vTextureLayer;

uniform sampler2DArray uTexture;
uniform vec3 uFogColor;
uniform float uAlphaRef;     // 0..255

out vec4 oColor;

const int kDisable = 0, kSelectArg1 = 1, kSelectArg2 = 2, kModulate = 3, kAdd = 4;

vec4 Arg(int which, vec4 texel) { return which == 0 ? texel : vDiffuse; }

vec4 Combine(int op, int arg1, int arg2, vec4 texel) {
    vec4 a = Arg(arg1, texel), b = Arg(arg2, texel);
    if (op == kSelectArg1) return a;
    if (op == kSelectArg2) return b;
    if (op == kModulate) return a * b;
    if (op == kAdd) return min(a + b, vec4(1.0));
    return vDiffuse;
}

bool Passes(int func, float value, float ref) {
    if (func == 0) return false;
    if (func == 1) return value < ref;
    if (func == 2) return value == ref;
    if (func == 3) return value <= ref;
    if (func == 4) return value > ref;
    if (func == 5) return value != ref;
    if (func == 6) return value >= ref;
    return true;
}

void main() {
    vec4 texel = FS_TEXTURED ? texture(uTexture, vec3(vTexCoord, float(vTextureLayer))) : vec4(1.0);
    vec4 color = vec4(Combine(FS_COLOR_OP, FS_COLOR_ARG1, FS_COLOR_ARG2, texel).rgb,
                      Combine(FS_ALPHA_OP, FS_ALPHA_ARG1, FS_ALPHA_ARG2, texel).a);
    if (FS_ADD_SPECULAR) color.rgb = min(color.rgb + vSpecular.rgb, vec3(1.0));
    if (FS_FOG) color.rgb = mix(uFogColor, color.rgb, vFog);
    if (FS_ALPHA_FUNC != 7 && !Passes(FS_ALPHA_FUNC, floor(color.a * 255.0 + 0.5), uAlphaRef)) discard;
    oColor = color;
}
)GLSL";

// The present pass: the back buffer over the window through the per-channel gamma table.
inline constexpr const char* kPresentVertex = R"GLSL(
#version 330 core
out vec2 vTexCoord;
void main() {
    // A strip over the whole viewport; texture row 0 (v = 0) is the top of the window.
    vec2 corner = vec2(gl_VertexID & 1, (gl_VertexID >> 1) & 1);
    vTexCoord = corner;
    gl_Position = vec4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.0, 1.0);
}
)GLSL";

// Placed after "#version" and the PRESENT_* switches: PRESENT_ONE_TO_ONE when the back buffer
// fills the window pixel for pixel (each pixel fetched, no filtering), PRESENT_GAMMA unless the
// ramp is the identity (which maps every value to itself).
inline constexpr const char* kPresentFragment = R"GLSL(
in vec2 vTexCoord;
uniform sampler2DArray uImage;  // the back buffer, layer 0
uniform sampler2D uGamma;    // 256 x 1, one channel of the ramp in each of r, g, b
out vec4 oColor;
void main() {
    vec3 c;
    if (PRESENT_ONE_TO_ONE)
        c = texelFetch(uImage, ivec3(ivec2(vTexCoord * vec2(textureSize(uImage, 0).xy)), 0), 0).rgb;
    else
        c = texture(uImage, vec3(vTexCoord, 0.0)).rgb;
    if (!PRESENT_GAMMA) {
        oColor = vec4(c, 1.0);
        return;
    }
    ivec3 i = ivec3(floor(c * 255.0 + 0.5));
    oColor = vec4(texelFetch(uGamma, ivec2(i.r, 0), 0).r,
                  texelFetch(uGamma, ivec2(i.g, 0), 0).g,
                  texelFetch(uGamma, ivec2(i.b, 0), 0).b, 1.0);
}
)GLSL";

}  // namespace gfx::glsl
