#include "platform/render/shaders.h"

namespace engine::shaders {

// ---- the lit pass: everything with a material
// Variants by #define, so each draw runs only the code it needs (a software renderer executes both
// sides of most branches): ALPHA_TEST (cut-outs; a discard anywhere turns off early depth tests),
// UNLIT, SPECULAR (highlight and rim), SHADOWS (reads the shadow map), SOFT_SHADOWS (four reads),
// TEXTURED.
//
// A software renderer pays for every pixel's instructions and for every value handed from the
// vertex to the pixel, so the light is worked out per vertex: ambient and diffuse light are exact
// there for a flat face under a directional light, and the highlight, rim and fog change slowly
// enough across a face (large surfaces are built of several cells, see mesh.cpp). The material's
// colour, emission and the exposure are folded in as well. A pixel reads its texture and the shadow
// map, mixes the two prepared lights by the shadow and applies the tone curve; without a shadow map
// (projected shadows, or none) the draw's light share is mixed in per vertex already.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec4 uUvTransform;    // scale xy, offset zw
uniform float uNormalOffset;  // world units: pushes shadow lookups off the surface (no acne)
uniform vec4 uColor;          // linear rgb, alpha
uniform vec4 uSurface;        // smoothness, emission, alpha cutoff, highlight power
uniform vec3 uCameraPos;
uniform vec3 uLightDir;       // the way the light travels
uniform vec3 uLightColor;     // linear, times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFog;            // start, 1 / (end - start) (0: no fog), unused
uniform float uExposure;
#if !defined(SHADOWS) && !defined(UNLIT)
uniform float uLightShare;  // 1 lit; under a projected shadow, what the shadow leaves
#endif
#ifdef TEXTURED
out vec2 vUv;
#endif
// rgb: light left in full shadow (display colour when unlit); without a shadow map, the light
// already mixed by the draw's light share. a: fog amount
out vec4 vBase;
#ifndef UNLIT
#ifdef SHADOWS
out vec3 vLit;     // light the shadow takes away
#endif
#ifdef SPECULAR
out vec3 vShine;   // the highlight, also taken by the shadow
#endif
#ifdef SHADOWS
out vec3 vShadow;
#endif
#endif
// A face and the shadow triangles on it must get the same depths, but for the step between them.
invariant gl_Position;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
#ifdef TEXTURED
    vec2 uv = aUv * uUvTransform.xy + uUvTransform.zw;
    vUv = vec2(uv.x, 1.0 - uv.y);  // pixels are stored top row first
#endif
    vec3 toCamera = uCameraPos - world.xyz;
    float distance = length(toCamera);
    float fog = clamp((distance - uFog.x) * uFog.y, 0.0, 1.0);
#ifdef UNLIT
    // Unlit colours are authored as they should show: no light, no tone curve (gamma 2 out).
    vBase = vec4(sqrt(uColor.rgb), fog * fog);
#else
    vec3 n = normalize(uNormalMatrix * aNormal);
    vec3 l = -uLightDir;
    float ndl = max(dot(n, l), 0.0);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    // Shadowed, a surface keeps three quarters of its ambient light and none of the sun's;
    // emission shows the material's own colour whatever the light.
    float keep = (1.0 - uSurface.y) * uExposure;
    vBase = vec4((ambient * (0.75 * keep) + uSurface.y * uExposure) * uColor.rgb, fog * fog);
    vec3 lit = (ambient * 0.25 + uLightColor * ndl) * (keep * uColor.rgb);
#ifdef SHADOWS
    vLit = lit;
#else
    // The share is the same over the whole draw: mixed here, the pixel interpolates three
    // values fewer.
    vBase.rgb += lit * uLightShare;
#endif
#ifdef SPECULAR
    vec3 v = toCamera / max(distance, 1e-4);
    vec3 h = normalize(l + v);
    float smoothness = uSurface.x;
    float power = uSurface.w;
    // Schlick's stand-in for pow(x, power): one division instead of a log and an exp.
    float ndh = max(dot(n, h), 0.0);
    float highlight = ndh / (power - power * ndh + ndh);
    float f = 1.0 - max(dot(v, h), 0.0);
    float f2 = f * f;
    float fresnel = 0.04 + 0.96 * f2 * f2 * f;
    // Matte materials (smoothness 0) have neither highlight nor rim.
    float glossy = step(0.02, smoothness) * keep;
    float specular = highlight * (power + 8.0) * 0.04 * fresnel * smoothness;
    vShine = uLightColor * (specular * ndl * glossy);
#ifndef SHADOWS
    vShine *= uLightShare;
#endif
    // A faint rim of sky light keeps silhouettes readable against dark backgrounds.
    float r = 1.0 - max(dot(n, v), 0.0);
    float r2 = r * r;
    vBase.rgb += uAmbientSky * (r2 * r2 * 0.25 * (0.3 + smoothness) * glossy);
#endif
#ifdef SHADOWS
    vec4 s = uShadowMatrix * vec4(world.xyz + n * uNormalOffset, 1.0);
    vShadow = s.xyz / s.w * 0.5 + 0.5;
#endif
#endif
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
in vec4 vBase;
#ifndef UNLIT
#ifdef SPECULAR
in vec3 vShine;
#endif
#ifdef SHADOWS
in vec3 vLit;
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadow;       // strength, texel size (uv), unused, unused
#endif
#endif
uniform vec4 uColor;        // linear rgb, alpha
uniform vec4 uSurface;      // smoothness, emission, alpha cutoff, highlight power
uniform vec3 uFogColor;     // display values: fog fades towards the drawn horizon
out vec4 fragColor;

// A filmic curve (Narkowicz's fit of ACES): gentle roll-off of highlights.
vec3 tonemap(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

#if defined(SHADOWS) && !defined(UNLIT)
float shadowFactor() {
    // One bilinear compare (2x2 texels); soft shadows take four, offset by most of a texel.
    // Outside the covered square everything is lit.
    vec3 p = clamp(vShadow, 0.0, 1.0);
#ifdef SOFT_SHADOWS
    float t = uShadow.y * 0.8;
    float lit = 0.25 * (texture(uShadowMap, p + vec3(-t, -t, 0.0)) + texture(uShadowMap, p + vec3(t, -t, 0.0))
                      + texture(uShadowMap, p + vec3(-t, t, 0.0)) + texture(uShadowMap, p + vec3(t, t, 0.0)));
#else
    float lit = texture(uShadowMap, p);
#endif
    return vShadow == p ? 1.0 - uShadow.x + uShadow.x * lit : 1.0;
}
#endif

void main() {
#ifdef TEXTURED
    vec4 tex = texture(uTexture, vUv);
    float alpha = tex.a * uColor.a;
#else
    float alpha = uColor.a;
#endif
#ifdef ALPHA_TEST
    if (alpha < uSurface.z) discard;
#endif
#ifdef UNLIT
#ifdef TEXTURED
    vec3 display = tex.rgb * vBase.rgb;  // gamma 2 in and out: the texture's values need no curve
#else
    vec3 display = vBase.rgb;
#endif
#else
#ifdef SHADOWS
    float shadow = shadowFactor();
    vec3 light = vBase.rgb + vLit * shadow;
#else
    const float shadow = 1.0;  // the share is already in vBase and vShine
    vec3 light = vBase.rgb;
#endif
    // Gamma 2 instead of the exact sRGB curve: nearly the same, and far cheaper on a software
    // renderer.
#ifdef TEXTURED
    light *= tex.rgb * tex.rgb;
#endif
#ifdef SPECULAR
    light += vShine * shadow;
#endif
    vec3 display = sqrt(tonemap(light));
#endif
    fragColor = vec4(mix(display, uFogColor, vBase.a), alpha);
}
)";

// ---- depth only: the shadow map.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

const char* const kDepthFragment = R"(
void main() {}
)";

// ---- the sky: a screen-covering triangle behind everything
const char* const kSkyVertex = R"(
uniform mat4 uInverseViewProj;
out vec3 vDirection;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 farPoint = uInverseViewProj * vec4(p, 1.0, 1.0);
    vec4 nearPoint = uInverseViewProj * vec4(p, -1.0, 1.0);
    vDirection = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec3 vDirection;
uniform vec3 uSky;      // display values
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    float y = normalize(vDirection).y;
    vec3 c = y > 0.0 ? mix(uHorizon, uSky, pow(y, 0.6)) : mix(uHorizon, uGround, pow(-y, 0.5));
    fragColor = vec4(c, 1.0);
}
)";

// ---- blob shadows: a soft dark disc lying on a surface
const char* const kBlobVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uMvp;
out vec2 vLocal;
void main() {
    vLocal = aPosition.xz * 2.0;  // the unit plane spans -0.5..0.5
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

const char* const kBlobFragment = R"(
in vec2 vLocal;
uniform float uOpacity;
out vec4 fragColor;
void main() {
    float r = length(vLocal);
    float a = 1.0 - smoothstep(0.2, 1.0, r);
    fragColor = vec4(0.0, 0.0, 0.0, a * a * uOpacity);
}
)";

}  // namespace engine::shaders
