/*
 * GLSL sources for a sky drawn in stages: cloud heights, the cloud picture, then sky, stars,
 * ringed planet, craft and clouds laid together. The common section declares the noise, sun and
 * dawn uniforms and the helpers that the other fragment texts use without declaring, so it must
 * precede them in a compiled shader. The clouds text serves two programs: with SKY_TOPS_PASS
 * defined it writes a strip of heights, otherwise it can read that strip back and shades the
 * clouds. Cloud, craft and sprite colours leave their shaders linear and weighted by alpha, and
 * only the composite applies the display curve, after its last layer.
 */
#include "sky/SkyShaders.h"

// Each section is a raw string literal named exactly as its section (see SkyGl's live reload).
// "#version 150" is put in front by the renderer.
namespace solvane::sky::shaders
{
// clang-format off
const char* const vertex = R"GLSL(
in float aZero;
out vec2 vUv;
void main()
{
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(2.0 * p - 1.0 + aZero, 0.0, 1.0);
}
)GLSL";

// One fetch in vnoiseP serves two z slices, red the lower and green the upper. Each z step moves
// the lookup by (37, 17), so green must equal red at that offset or the noise jumps at whole z.
// The mask 255 also wraps negative cells. fbmP doubles the period with the frequency and shifts x
// by a whole 19 cells, so every octave still repeats; dividing by the summed weights (0.75 for two
// octaves) keeps the range of a single octave. It stops at four octaves. At y = 0 skyColour is 92%
// uSkyDawn, 6% uSkyRose and 2% low.
const char* const common = R"GLSL(
uniform sampler2D uNoise;
uniform vec2 uSunAt;
uniform vec3 uDawn;
uniform vec3 uSkyRose;
uniform vec3 uSkyDawn;

// Value noise from the 256 x 256 lattice; period > 0 wraps the lattice along x at that many
// cells (the baker's pictures repeat at their widths), 0 leaves the texture's own 256.
float vnoiseP(vec3 x, float period)
{
    vec3 p = floor(x);
    vec3 f = x - p;
    f = f * f * (3.0 - 2.0 * f);
    float x0 = p.x;
    float x1 = p.x + 1.0;
    if (period > 0.0)
    {
        x0 = mod(x0, period);
        x1 = mod(x1, period);
    }
    vec2 off = vec2(37.0, 17.0) * p.z;
    vec2 n00 = texelFetch(uNoise, ivec2(vec2(x0, p.y) + off) & 255, 0).rg;
    vec2 n10 = texelFetch(uNoise, ivec2(vec2(x1, p.y) + off) & 255, 0).rg;
    vec2 n01 = texelFetch(uNoise, ivec2(vec2(x0, p.y + 1.0) + off) & 255, 0).rg;
    vec2 n11 = texelFetch(uNoise, ivec2(vec2(x1, p.y + 1.0) + off) & 255, 0).rg;
    vec2 n = mix(mix(n00, n10, f.x), mix(n01, n11, f.x), f.y);
    return mix(n.x, n.y, f.z);
}

float vnoise(vec3 x)
{
    return vnoiseP(x, 0.0);
}

float fbmP(vec3 p, int octaves, float period)
{
    float sum = 0.0;
    float amp = 0.5;
    float norm = 0.0;
    for (int i = 0; i < 4; ++i)
    {
        if (i >= octaves)
            break;
        sum += amp * vnoiseP(p, period);
        norm += amp;
        amp *= 0.5;
        p = 2.0 * p + vec3(19.0, 7.0, 3.0);
        period *= 2.0;
    }
    return sum / max(norm, 1e-6);
}

float fbm(vec3 p, int octaves)
{
    return fbmP(p, octaves, 0.0);
}

vec3 srgbToLinear(vec3 c)
{
    return pow(max(c, vec3(0.0)), vec3(2.2));
}

vec3 dawnPaint(vec3 c)
{
    return clamp(c * uDawn / vec3(1.0, 0.5412, 0.2392), 0.0, 1.0);
}

vec3 skyColour(float y, float tone)
{
    vec3 top = srgbToLinear(vec3(0.045, 0.035, 0.13));
    vec3 mid = srgbToLinear(vec3(0.13, 0.09, 0.28));
    vec3 low = srgbToLinear(vec3(0.34, 0.18, 0.40));
    vec3 c = mix(low, mid, smoothstep(0.12, 0.55, y));
    c = mix(c, top, smoothstep(0.5, 1.05, y));
    c = mix(c, uSkyRose, (1.0 - smoothstep(0.12, 0.55, y)) * 0.75);
    c = mix(c, uSkyDawn, (1.0 - smoothstep(0.0, 0.36, y)) * 0.92);
    return c;
}
)GLSL";

const char* const clouds = R"GLSL(
in vec2 vUv;
out vec4 fragColor;
uniform float uAspect;
uniform float uTexel;
uniform vec3 uDrift;
uniform vec3 uPhase;
uniform vec4 uBake;
uniform vec4 uShape;
uniform vec4 uLight;
uniform vec3 uPlanet;
uniform vec3 uTintA;
uniform vec3 uTintB;
uniform vec3 uTintTop;
uniform vec4 uVoices;
uniform vec4 uFlash;
uniform vec3 uFlashTint;
uniform sampler2D uTops;
uniform float uTopsOn;

vec2 sunAt;
// The baker's choices (uBake.z > 0): which layer and which of its pictures.
int bakeLayer = 0;
int bakeMode = 0;

struct Layer
{
    float cell, base, lo, hi, shadow, seed;
    float period; // big-lobe columns across a baked picture; 0 live
};

// In a bake the layer's cells are fitted so that the picture holds a whole number of
// columns (a multiple of nine, so every noise scale below repeats with it).
Layer fitted(Layer L)
{
    L.period = 0.0;
    if (uBake.z > 0.0)
    {
        float wide = L.cell * 4.0 / 3.0;
        float n = max(9.0, floor(uBake.z / wide / 9.0 + 0.5) * 9.0);
        L.cell = uBake.z / n * 0.75;
        L.period = n;
    }
    return L;
}

Layer towersLayer()
{
    return fitted(Layer(0.085, 0.04, 0.16 + 0.04 * uShape.x, 0.26 + 0.56 * uShape.y, 16.0, 37.0, 0.0));
}

Layer bankLayer()
{
    return fitted(Layer(0.11, -0.8, 0.06 + 0.04 * uShape.x, 0.27 + 0.1 * uShape.y, 20.0, 73.0, 0.0));
}

float avg(vec3 c)
{
    return dot(c, vec3(0.3333));
}

float topAt(Layer L, float X)
{
    float P = L.period / 3.0;
    float coverage = uShape.x;
    float towers = uShape.y;
    float n = 0.7 * vnoiseP(vec3(X, L.seed, L.seed + uPhase.y), P)
            + 0.3 * vnoiseP(vec3(2.0 * X + 5.0, L.seed + 3.0, 2.0 * uPhase.y), 2.0 * P);
    float thr = 0.74 - 0.22 * coverage - 0.14 * towers;
    float prof = smoothstep(thr, thr + 0.42, n);
    prof = prof * (2.0 - prof) * (0.6 + 0.4 * vnoiseP(vec3(2.0 * X + 11.0, L.seed + 9.0, uPhase.y), 2.0 * P));
    return mix(L.lo, L.hi, prof);
}

#ifdef SKY_TOPS_PASS
void main()
{
    bool towers = gl_FragCoord.y < 1.0;
    Layer L = towers ? towersLayer() : bankLayer();
    float drift = towers ? uDrift.y : uDrift.z;
    float c = floor(3.0 * drift) - 1.0 + floor(gl_FragCoord.x);
    fragColor = vec4(topAt(L, c / 3.0), 0.0, 0.0, 1.0);
}
#else

float topOf(Layer L, int row, float drift, float c)
{
    float i = c - (floor(3.0 * drift) - 1.0);
    if (uTopsOn > 0.5 && i >= 0.0 && i < 128.0)
        return texelFetch(uTops, ivec2(int(i), row), 0).r;
    return topAt(L, c / 3.0);
}

float topBetween(vec4 t, float bx)
{
    float k = clamp(floor(bx), 0.0, 2.0);
    float f = clamp(bx - k, 0.0, 1.0);
    f = f * f * (3.0 - 2.0 * f);
    if (k < 0.5)
        return mix(t.x, t.y, f);
    if (k < 1.5)
        return mix(t.y, t.z, f);
    return mix(t.z, t.w, f);
}

// The soft maximum of heights: a lobe (or the core) of height lift joins the others, its
// normal weighted by how close it comes to the highest one.
void join(float lift, vec3 nv, float softShare, float cell,
          inout float best, inout vec3 normal, inout float weight, inout vec3 soft)
{
    float k = 0.3 * cell;
    float ks = 0.9 * cell;
    float w = exp((lift - best) / k);
    float ws = exp((lift - best) / ks);
    if (lift > best)
    {
        float sc = exp((best - lift) / k);
        normal *= sc;
        weight *= sc;
        soft *= exp((best - lift) / ks);
        best = lift;
        w = 1.0;
        ws = 1.0;
    }
    normal += w * nv;
    weight += w;
    soft += ws * softShare * nv;
}

void lobes(Layer L, vec2 s, float drift, float cell, vec4 tops, float col0,
           inout float best, inout vec3 normal, inout float weight, inout float sdf, inout vec3 soft)
{
    vec2 size = vec2(cell * 4.0 / 3.0, cell);
    float lanes = L.cell * 4.0 / size.x;
    vec2 g = vec2(s.x / size.x + drift * lanes, s.y / size.y - uPhase.z * lanes * 0.25);
    vec2 c0 = floor(g);
    bool small = cell < L.cell;
    float period = L.period * (small ? 2.0 : 1.0);
    for (int j = -1; j <= 1; ++j)
    {
        for (int i = -1; i <= 1; ++i)
        {
            vec2 cid = c0 + vec2(float(i), float(j));
            vec2 hid = cid;
            if (period > 0.0)
                hid.x = mod(hid.x, period);
            vec4 h = texelFetch(uNoise, ivec2(hid + vec2(7.0 * L.seed, small ? 101.0 : 0.0)) & 255, 0);
            vec2 centre = cid + 0.15 + 0.7 * vec2(h.x, h.z);
            float cy = s.y + (centre.y - g.y) * size.y;
            float e = min(topBetween(tops, centre.x * cell / L.cell - col0 + 1.0) - cy, 1.5 * (cy - L.base));
            float r = (0.68 + 0.42 * h.y) * clamp(e / cell + (small ? 0.1 : 0.35), 0.0, 1.0);
            float life = fract(0.5 * uPhase.y + 7.0 * h.y);
            r *= (0.72 + 0.28 * sin(3.14159 * life)) * (0.9 + 0.1 * sin(6.28318 * (uPhase.x + h.x)));
            r *= smoothstep(0.22, 0.42, r);
            if (r <= 0.0)
                continue;
            vec2 d = g - centre;
            float dl = length(d);
            sdf = max(sdf, (r - dl) * cell);
            float q = r * r - dl * dl;
            if (q > 0.0)
                join(sqrt(q) * cell * (1.0 + 0.4 * h.z), vec3(d.x * 0.75, d.y, sqrt(q)) / r,
                     smoothstep(0.0, 0.6, q / (r * r)), cell, best, normal, weight, soft);
        }
    }
}

float voiceA(float y)
{
    return 1.0 - smoothstep(uShape.z - 0.06, uShape.z + 0.16, y);
}

float voiceB(float y)
{
    return uVoices.z * (1.0 - smoothstep(0.10, 0.34, y));
}

vec3 sunlight(float tone)
{
    return mix(dawnPaint(vec3(1.0, 0.50, 0.20)), vec3(1.0, 0.88, 0.74) * 1.45, tone);
}

vec4 cumulus(Layer L, int kind, vec2 s, float drift, float behind)
{
    float wide = L.cell * 4.0 / 3.0;
    float gx = s.x / wide + 3.0 * drift;
    float col0 = floor(gx);
    int row = kind - 1;
    vec4 tops = vec4(topOf(L, row, drift, col0 - 1.0), topOf(L, row, drift, col0),
                     topOf(L, row, drift, col0 + 1.0), topOf(L, row, drift, col0 + 2.0));
    float bx = gx - col0 + 1.0;
    float top = topBetween(tops, bx);
    float e0 = min(top - s.y, 1.5 * (s.y - L.base));
    float slope = (topBetween(tops, bx + 0.5) - topBetween(tops, bx - 0.5)) / wide;
    vec2 eg = vec2(slope, -1.0);
    if (e0 < -2.4 * L.cell)
        return vec4(0.0);

    float best = -L.cell;
    float sdf = -L.cell;
    float weight = 0.0;
    vec3 n = vec3(0.0);
    vec3 soft = vec3(0.0);
    lobes(L, s, drift, L.cell, tops, col0, best, n, weight, sdf, soft);
    lobes(L, s, drift, 0.5 * L.cell, tops, col0, best, n, weight, sdf, soft);

    float core = min(0.7 * (e0 - 0.9 * L.cell), 0.3 * L.cell);
    if (core > 0.0)
        join(core, vec3(0.0, 0.2, 1.0), smoothstep(0.0, 0.3 * L.cell, core), L.cell, best, n, weight, soft);
    sdf = max(sdf, e0 - 0.6 * L.cell);

    float rimW = max(3.0 * uTexel, 0.1 * L.cell);
    float fluff = fbmP(vec3(s / (0.5 * L.cell) + vec2(8.0 * drift, 0.0), L.seed + 2.0 * uPhase.x), 2,
                       L.period * 8.0 / 3.0);
    float edgeD = sdf + (fluff - 0.5) * 0.35 * L.cell;
    float alpha = smoothstep(0.0, rimW, edgeD);
    if (alpha <= 0.0)
        return vec4(0.0);

    n = weight > 0.0 ? normalize(n / weight + vec3(0.0, 0.0, 0.001)) : vec3(0.0, 0.2, 0.98);
    float depth = max(e0 + 0.75 * L.cell, 0.0);
    vec2 out2 = -eg / max(length(eg), 0.0001);
    float edgeness = 1.0 - smoothstep(0.0, 3.0 * L.cell, depth);
    vec3 nm = normalize(vec3(out2 * edgeness * 0.9, 0.7));
    float inside = smoothstep(0.0, 1.8 * L.cell, depth);
    vec3 nl = normalize(soft + vec3(0.0, 0.0, 0.001));
    n = normalize(nm + (n - vec3(0.0, 0.0, 1.0)) * mix(0.75, 0.4, inside));
    vec3 nf = normalize(0.5 * nm + (nl - vec3(0.0, 0.0, 1.0)) * mix(1.0, 0.8, inside) + vec3(0.0, 0.0, 0.5));
    float crease = mix(smoothstep(0.0, 0.6 * L.cell, best), 1.0, 0.25 * inside);

    float tone = uLight.x;
    float light = uLight.z;
    float y = s.y;
    float wA = voiceA(y);
    float wB = voiceB(y);
    wA = wA * (1.0 - 0.8 * wB);
    float tall = kind == 1 ? smoothstep(0.4, 0.7, y) * (1.0 - smoothstep(0.0, 2.5 * L.cell, depth)) : 0.0;

    vec2 toSun = normalize(sunAt - s);
    float shade = exp(-depth * L.shadow);
    float up = 0.5 + 0.5 * nf.y;
    float white = smoothstep(0.7, 1.0, tone);
    vec3 dome = srgbToLinear(mix(vec3(0.52, 0.40, 0.86), vec3(0.90, 0.87, 0.97), white));
    vec3 below = srgbToLinear(mix(vec3(0.19, 0.14, 0.33), vec3(0.42, 0.36, 0.60), white));
    vec3 key = normalize(vec3(0.8 * toSun.x - 0.35, 0.62, 0.22));
    float kd = dot(nf, key);
    float facing = smoothstep(0.15, 0.6, kd);
    float thin = exp(-max(best, 0.0) / (0.26 * L.cell)) * (1.0 - 0.85 * inside);
    float self = mix(0.6 + 0.4 * smoothstep(-0.45, 0.35, kd), 1.0, 0.5 * thin);
    vec3 c = mix(below, dome, up * up) * (mix(0.42, 0.62, white) + mix(0.58, 0.38, white) * shade) * self;
    c = mix(c, uTintA * avg(c) * 1.6, 0.15 * wA * up);
    c = mix(c, uTintTop * avg(c) * 1.9, 0.55 * uVoices.w * tall * up);
    vec3 lilac = srgbToLinear(mix(vec3(0.725, 0.65, 1.0), vec3(1.0, 0.98, 0.96), 0.9 * tone * tone));
    c = c + lilac * facing * (0.2 + 0.8 * shade) * 0.6 * light;
    c = c * (0.5 + 0.5 * crease);

    vec2 nxy = normalize(mix(out2, n.xy, 0.5) + 0.0001);
    float toward = clamp(0.45 + 0.4 * dot(nxy, toSun) + 0.35 * nxy.y, 0.0, 1.0);
    float near = 0.45 + 0.55 * exp(-1.3 * length(s - sunAt));
    float upper = smoothstep(-0.35, 0.45, nxy.y);
    vec3 sunRim = sunlight(tone);
    float bright = avg(sunRim);
    float outline = (1.0 - smoothstep(rimW, rimW + 0.5 * L.cell, edgeD)) * (1.0 - behind);
    float dawnSide = clamp(1.4 * exp(-4.0 * length((s - sunAt) * vec2(0.7, 1.0))) + 0.25 * dot(nxy, toSun) - 0.05,
                           0.0, 1.0) * outline;
    vec3 rimBase = mix(lilac * bright * 0.85, sunRim * 1.15, dawnSide);
    float voiceRims = 1.0 - dawnSide;
    vec3 rimLight = mix(rimBase, uTintA * bright * 1.15, wA * upper * (0.45 + 0.55 * uVoices.x) * voiceRims);
    rimLight = mix(rimLight, uTintB * bright * 1.15, wB * (1.0 - 0.5 * upper) * (0.5 + 0.5 * uVoices.y));
    rimLight = mix(rimLight, uTintTop * bright * 1.2, uVoices.w * tall);
    float edgeBand = (1.0 - smoothstep(0.6 * rimW, rimW + 0.08 * L.cell, edgeD)) * dawnSide;
    float rimGain = light * thin * toward * near * 1.1;
    c = c + rimLight * rimGain * (0.7 + 0.5 * max(uVoices.x * wA, uVoices.y * wB));
    c = c + light * sunlight(tone) * vec3(1.0, 0.92, 0.8) * edgeBand * 0.8;

    float under = (1.0 - smoothstep(0.0, 0.3, y)) * (0.35 + 0.65 * clamp(0.3 - n.y, 0.0, 1.0));
    c = c + light * uTintB * uVoices.z * (0.1 + 0.4 * uVoices.y) * under;

    float swirl = vnoiseP(vec3(s / (3.0 * L.cell) + vec2(1.333 * drift, 0.0), L.seed + 2.0 * uPhase.y),
                          L.period * 4.0 / 9.0);
    float within = smoothstep(0.3 * L.cell, 2.5 * L.cell, depth) * crease * (0.4 + 0.6 * swirl);
    vec3 voices = uTintA * uVoices.x * (0.35 + 0.65 * wA) + uTintB * uVoices.y * wB * 1.3;
    c = c + light * within * (0.05 * voices + 0.04 * mix(lilac, uTintA, 0.3) * uLight.w);

    if (uFlash.x > 0.0)
    {
        vec2 dv = (s - uFlash.yz) / uFlash.w;
        float fl = uFlash.x * exp(-dot(dv, dv));
        c = c + uFlashTint * fl * (0.35 + 1.6 * within + 0.8 * thin) * 2.4;
    }

    if (kind == 2)
    {
        float far = smoothstep(0.06, 0.34, y);
        c = max(mix(vec3(0.05), c, 1.0 + 0.35 * (1.0 - far)), 0.0);
        vec3 haze = skyColour(y + 0.3, tone) * 1.35
                  + srgbToLinear(dawnPaint(vec3(0.2, 0.09, 0.04))) * exp(-2.0 * length(s - sunAt));
        c = mix(c, haze, 0.3 * far);
    }
    else
    {
        c = mix(c, skyColour(y + 0.3, tone) * 1.2, 0.1);
    }

    // The baker's light pictures: how much voice A's or B's colour, or the low sun's rim,
    // shows at this pixel (grey, scaled by the cloud's cover).
    if (bakeMode == 1)
        return vec4(vec3(clamp((0.25 * up + upper * rimGain * bright) * wA, 0.0, 1.0) * alpha), 1.0);
    if (bakeMode == 2)
        return vec4(vec3(clamp((1.0 - 0.5 * upper) * rimGain * bright * wB + 0.5 * under, 0.0, 1.0) * alpha), 1.0);
    if (bakeMode == 3)
        return vec4(vec3(clamp((dawnSide * rimGain * 1.15 + edgeBand * 0.8) * bright, 0.0, 1.0) * alpha), 1.0);
    return vec4(c * alpha, alpha);
}

vec4 veils(vec2 s)
{
    float y = s.y;
    float band = smoothstep(0.34, 0.52, y) * (1.0 - smoothstep(0.9, 1.06, y));
    if (band <= 0.0)
        return vec4(0.0);
    // In a bake the veils are stretched a little so that the picture holds whole cells.
    float period = 0.0;
    float x = s.x;
    if (uBake.z > 0.0)
    {
        period = max(1.0, floor(uBake.z + 0.5));
        x = s.x * period / uBake.z;
    }
    vec2 q = vec2(x + uDrift.x, 9.0 * y);
    float sway = vnoiseP(vec3(q.x, 0.5 * q.y, uPhase.x + 5.0), period) - 0.5;
    vec3 w = vec3(2.0 * q.x + 0.8 * sway, q.y + 1.2 * sway, 2.0 * uPhase.y + 3.0);
    float d = fbmP(w, 4, 2.0 * period);
    float coverage = uShape.x;
    float thr = 0.64 - 0.1 * coverage - 0.06 * uLight.y;
    float v = smoothstep(thr, thr + 0.2, d) * band;
    float alpha = v * (0.1 + 0.12 * coverage) * (0.75 + 0.6 * uLight.y);
    if (alpha <= 0.0)
        return vec4(0.0);
    float tone = uLight.x;
    float lit = exp(-1.1 * length(s - sunAt));
    vec3 c = skyColour(y, tone) * 1.9 + srgbToLinear(vec3(0.30, 0.22, 0.42)) * 0.5;
    c = c + sunlight(tone) * (0.02 + 0.2 * lit) * (0.5 + 0.5 * d);
    float tinted = voiceA(y) * (0.25 + 0.25 * uVoices.x);
    if (bakeMode == 1)
        return vec4(vec3(clamp(2.0 * voiceA(y) * alpha, 0.0, 1.0)), 1.0);
    c = mix(c, uTintA * avg(c) * 1.4, tinted);
    return vec4(c * alpha * uLight.z, alpha);
}

void main()
{
    vec2 s = vec2(vUv.x * uAspect, vUv.y);
    sunAt = uSunAt;
    if (uBake.z > 0.0)
    {
        // A baked layer picture: uBake = (layer + 4 * picture, bottom y, width, top y).
        s = vec2(vUv.x * uBake.z, mix(uBake.y, uBake.w, vUv.y));
        bakeLayer = int(mod(uBake.x, 4.0));
        bakeMode = int(uBake.x / 4.0);
        if (bakeMode == 3)
            sunAt = vec2(s.x, 0.1);
    }
    vec4 acc = vec4(0.0);
    if (bakeLayer == 0 || bakeLayer == 1)
        acc = veils(s);
    if (bakeLayer == 0 || bakeLayer == 2)
    {
        vec4 l1 = cumulus(towersLayer(), 1, s, uDrift.y, 0.0);
        acc = l1 + acc * (1.0 - l1.a);
        if (bakeLayer == 0)
        {
            vec4 l2 = cumulus(bankLayer(), 2, s, uDrift.z, l1.a);
            acc = l2 + acc * (1.0 - l2.a);
        }
    }
    if (bakeLayer == 3)
        acc = cumulus(bankLayer(), 2, s, uDrift.z, 0.0);
    if (uShape.w > 0.0)
    {
        float dd = length(s - uPlanet.xy) / uPlanet.z;
        float r = 1.4 + 1.4 * uShape.w;
        acc = acc * (1.0 - uShape.w * (1.0 - smoothstep(0.5 * r, r, dd)));
    }
    fragColor = acc;
}
#endif
)GLSL";

// zr puts P on the ring plane through the planet's centre, so uRingN.z must not be 0. fwidth(rr)
// is taken before the early return for opaque cloud, because derivatives are undefined once
// neighbouring pixels may take different branches. Where zr > zs the ring is nearer than the globe
// and is painted after it; elsewhere inside the disc the globe covers the ring. The craft goes in
// before the clouds, so clouds can hide it, and a zero uCraftRect.z skips it. toDisplay maps
// linear 2 to 1 (2 * 1.5 / 3), and the hash adds at most half an 8-bit step to break up banding.
const char* const composite = R"GLSL(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uClouds;
uniform vec2 uOrigin;
uniform vec2 uSize;
uniform float uAspect;
uniform vec3 uPlanet;
uniform vec3 uRingN;
uniform vec3 uSun;
uniform vec4 uTime;
uniform float uMix;
uniform vec4 uVoice;
uniform sampler2D uCraft;
uniform vec4 uCraftRect;
uniform vec2 uCraftUv;
uniform vec3 uSunGlow;
uniform vec4 uBake;

vec3 toDisplay(vec3 col)
{
    col = col * (1.0 + col / 4.0) / (1.0 + col);
    return pow(max(col, vec3(0.0)), vec3(1.0 / 2.2));
}

float hash12(vec2 p)
{
    vec3 p3 = fract(vec3(p.x, p.y, p.x) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

vec3 stars(vec2 s, float px)
{
    if (s.y <= 0.35)
        return vec3(0.0);
    vec3 sum = vec3(0.0);
    for (int k = 0; k < 2; ++k)
    {
        float density = k == 0 ? 34.0 : 71.0;
        vec2 g = s * density;
        vec2 cell = floor(g);
        float h = hash12(cell + 17.0 * float(k));
        if (h <= (k == 0 ? 0.93 : 0.90))
            continue;
        vec2 at = cell + vec2(hash12(cell + 3.1), hash12(cell + 7.7)) * 0.8 + 0.1;
        float d = length(g - at) / density;
        float size = px * (k == 0 ? 1.15 : 0.8);
        float twinkle = 0.75 + 0.25 * sin(uTime.x * (0.6 + 1.7 * h) + 40.0 * h);
        float b = (h - 0.88) * (k == 0 ? 9.0 : 4.0) * twinkle;
        vec3 tint = mix(vec3(0.75, 0.85, 1.0), vec3(1.0, 0.85, 0.7), hash12(cell + 1.3));
        sum += tint * b * exp(-d * d / (size * size));
    }
    return sum * smoothstep(0.35, 0.8, s.y);
}

float ringlet(float r, float at, float hw, float opacity, float fw)
{
    float aa = max(fw, 0.00001);
    return opacity * max(0.0, min(r + aa / 2.0, at + hw) - max(r - aa / 2.0, at - hw)) / aa;
}

float sheet(float r, float a, float b, float fw)
{
    float e = max(0.012, fw);
    return smoothstep(a - e, a + e, r) * (1.0 - smoothstep(b - e, b + e, r));
}

float ringDensity(float r, float fw)
{
    if (r < 1.33 - fw || r > 2.36 + fw)
        return 0.0;
    float fine = 1.0 - smoothstep(0.002, 0.01, fw);
    float grooves = 1.0 + fine * (vnoise(vec3(160.0 * r, 0.5, 0.5)) - 0.5) * 0.9
                  + (vnoise(vec3(37.0 * r, 3.5, 1.5)) - 0.5) * 0.5;
    float d = (0.07 * sheet(r, 1.36, 1.56, fw)
               + 0.3 * sheet(r, 1.58, 1.93, fw) * (0.75 + 0.35 * smoothstep(1.6, 1.85, r))
               + 0.14 * sheet(r, 2.0, 2.25, fw)) * grooves;
    d += ringlet(r, 1.47, 0.005, 0.16, fw);
    d += ringlet(r, 1.645, 0.008, 0.2, fw);
    d += ringlet(r, 1.765, 0.014, 0.5, fw);
    d += ringlet(r, 1.875, 0.004, 0.22, fw);
    d += ringlet(r, 2.11, 0.004, 0.18, fw);
    d += ringlet(r, 2.33, 0.006, 0.7, fw);
    return clamp(d, 0.0, 0.9);
}

void main()
{
    // uBake.x: 0 the whole picture; for the baker 1 the planet alone (premultiplied over
    // nothing), 2 the dusk without the sun's glow, 3 the dusk with it, neither with the planet;
    // uBake.yz shifts the picture in screen units.
    int bake = int(uBake.x + 0.5);
    vec2 uv = (gl_FragCoord.xy - uOrigin) / uSize;
    vec2 s = vec2(uv.x * uAspect, uv.y) + (bake > 0 ? uBake.yz : vec2(0.0));
    float px = 1.0 / uSize.y;
    float tone = uTime.w;
    vec2 seed = gl_FragCoord.xy + fract(uTime.x) * 61.0;

    vec3 centre = uPlanet;
    float radius = uPlanet.z;
    vec2 u = (s - centre.xy) / radius;
    float pxu = px / radius;
    float r2 = dot(u, u);
    vec3 n = uRingN;
    float zr = -(n.x * u.x + n.y * u.y) / n.z;
    vec3 P = vec3(u, zr);
    float rr = length(P);
    float ringFw = fwidth(rr);

    vec3 warm = srgbToLinear(vec3(0.44, 0.22, 0.24));
    float low = (1.0 - tone) * 0.18 * (1.0 - smoothstep(0.0, 0.6, s.y));
    vec4 over = bake > 0 ? vec4(0.0) : texture(uClouds, uv);
    if (over.a >= 1.0)
    {
        vec3 c = mix(over.rgb, warm, low);
        c = toDisplay(c) + (hash12(seed) - 0.5) / 255.0;
        fragColor = vec4(c, 1.0);
        return;
    }

    vec3 sky = skyColour(s.y, tone);
    if (bake != 2)
    {
        float glowD = length((s - uSunAt) * vec2(0.6, 1.0));
        sky = sky + uSunGlow * (0.6 * exp(-5.0 * glowD) + 0.2 * exp(-2.0 * glowD)) * (1.0 - smoothstep(0.15, 0.6, s.y));
    }
    vec3 col = bake == 1 ? vec3(0.0) : sky + stars(s, px);
    float alpha = bake == 1 ? 0.0 : 1.0;
    if (bake >= 2)
    {
        // The baker's dusk: no planet (it has a picture of its own), linear and undithered.
        fragColor = vec4(col, 1.0);
        return;
    }

    vec3 sun = uSun;
    float ringA = ringDensity(rr, ringFw);
    vec3 ringCol = vec3(0.0);
    if (ringA > 0.0)
    {
        float along = dot(P, sun);
        float lit = along > 0.0 ? 1.0 : smoothstep(0.96, 1.04, length(P - along * sun));
        float warmth = clamp(dot(normalize(P), sun) * 0.5 + 0.5, 0.0, 1.0);
        float grain = vnoise(vec3(47.0 * rr, 9.5, 2.5));
        vec3 dust = mix(vec3(0.66, 0.60, 0.70), dawnPaint(vec3(1.0, 0.62, 0.34)), warmth * warmth * 0.8) * (0.85 + 0.3 * grain);
        ringCol = srgbToLinear(dust) * (0.16 + 0.84 * lit) * 1.2 + uVoice.rgb * uVoice.a * 0.2;
        float ang = atan(P.y, P.x);
        vec2 cell = floor(vec2(160.0 * rr, 220.0 * ang));
        float spark = hash12(cell + floor(9.0 * uTime.x) * 0.37) >= 0.993 ? 1.0 : 0.0;
        ringCol = ringCol + vec3(1.0, 0.92, 0.88) * spark * uTime.z * 1.6 * lit;
    }

    float disc = 1.0 - smoothstep(1.0 - pxu, 1.0 + pxu, sqrt(r2));
    float zs = sqrt(max(1.0 - r2, 0.0));
    float ndlLimb = dot(normalize(vec3(u, 0.0) + 0.00001), sun);
    vec3 planet = vec3(0.0);
    if (r2 < 1.2)
    {
        vec3 N = normalize(vec3(u, zs));
        float lat = dot(N, n);
        vec3 e1 = normalize(cross(n, vec3(0.0, 0.0, 1.0)));
        vec3 e2 = cross(n, e1);
        float lon = atan(dot(N, e2), dot(N, e1)) / 6.2831853 + uTime.y;
        float stir = vnoise(vec3(30.0 * lon, 12.0 * lat, 4.0)) - 0.5;
        float fine = 0.6 * vnoise(vec3(34.0 * lat + 0.5 * stir, 2.5, 7.5)) + 0.4 * vnoise(vec3(71.0 * lat + 0.9 * stir, 5.5, 1.5));
        float broad = vnoise(vec3(7.0 * lat, 8.5, 3.5));
        vec3 surface = mix(vec3(0.50, 0.40, 0.82), vec3(0.80, 0.73, 0.98), 0.3 + 0.4 * smoothstep(0.25, 0.75, fine));
        surface = mix(surface, vec3(0.33, 0.25, 0.60), 0.6 * smoothstep(0.45, 0.8, broad) + 0.4 * smoothstep(0.6, 0.95, abs(lat)));
        vec3 V = normalize(vec3(-0.62, -0.1, 0.78));
        float lon0 = atan(dot(V, e2), dot(V, e1)) / 6.2831853;
        float dlon = fract(lon - lon0 + 0.5) - 0.5;
        vec2 st = vec2(dlon * 6.2831853 * sqrt(max(1.0 - lat * lat, 0.0)) / 0.26, (lat + 0.3) / 0.1);
        float sd = length(st);
        surface = mix(surface, vec3(0.30, 0.22, 0.52), (1.0 - smoothstep(1.0, 1.45, sd)) * smoothstep(0.55, 1.0, sd) * 0.8);
        surface = mix(surface, vec3(0.93, 0.88, 1.0), 1.0 - smoothstep(0.35, 0.85, sd + 0.6 * stir));
        surface = srgbToLinear(surface);
        float ndl = dot(N, sun);
        float day = smoothstep(-0.22, 0.45, ndl);
        float t = -dot(n, N) / dot(n, sun);
        float ringShadow = t > 0.0 ? ringDensity(length(N + t * sun), 0.08) * 0.85 : 0.0;
        planet = surface * day * (0.6 + 0.4 * zs) * (1.0 - ringShadow) * 0.95;
        float rimAir = (1.0 - zs) * (1.0 - zs) * (1.0 - zs);
        planet = planet + vec3(0.62, 0.52, 0.95) * rimAir * (0.1 + 0.6 * smoothstep(-0.25, 0.5, ndl));
        planet = planet + surface * (1.0 - day) * (0.03 + 0.03 * (1.0 - abs(lat))) * (1.0 - 0.5 * ringShadow);
        planet = planet + uVoice.rgb * (0.004 + 0.03 * uVoice.a) * (1.0 - day) * (0.15 + 0.85 * rimAir);
    }

    float halo = exp(-26.0 * max(sqrt(r2) - 1.0, 0.0)) * (1.0 - disc);
    col = col + vec3(0.34, 0.25, 0.66) * halo * (0.15 + 0.85 * smoothstep(-0.3, 0.6, ndlLimb)) * 0.55;

    float haze = 0.16 + 0.3 * uMix + 0.18 * (1.0 - smoothstep(centre.y - 1.5 * radius, centre.y + radius, s.y));
    planet = mix(planet, sky * disc, haze);
    ringCol = mix(ringCol, sky, haze);
    ringA = ringA * (1.0 - 0.3 * uMix);

    if (r2 >= 1.0 || zr > zs)
    {
        col = mix(col, planet, disc);
        alpha = mix(alpha, 1.0, disc);
        col = mix(col, ringCol, ringA);
        alpha = mix(alpha, 1.0, ringA);
    }
    else
    {
        col = mix(col, ringCol, ringA);
        alpha = mix(alpha, 1.0, ringA);
        col = mix(col, planet, disc);
        alpha = mix(alpha, 1.0, disc);
    }
    if (bake > 0)
    {
        // The baker's pictures stay linear and undithered; it does the display curve itself.
        fragColor = vec4(col, alpha);
        return;
    }

    if (uCraftRect.z > 0.0)
    {
        vec2 c = (uv - uCraftRect.xy) / uCraftRect.zw;
        if (c.x >= 0.0 && c.y >= 0.0 && c.x <= 1.0 && c.y <= 1.0)
        {
            vec4 cr = texture(uCraft, c * uCraftUv);
            col = col * (1.0 - cr.a) + cr.rgb;
        }
    }

    vec4 cl = texture(uClouds, uv);
    col = col * (1.0 - cl.a) + cl.rgb;
    col = mix(col, warm, low);
    col = toDisplay(col) + (hash12(seed) - 0.5) / 255.0;
    fragColor = vec4(col, 1.0);
}
)GLSL";

const char* const craftVertex = R"GLSL(
in vec3 aPos;
in vec3 aNrm;
in vec2 aUV;
in vec3 aCol;
in float aKind;
uniform mat3 uM;
uniform vec3 uT;
uniform vec2 uTan;
uniform vec4 uWindow;
uniform vec2 uNF;
uniform float uTime;
uniform vec4 uChanA[8];
uniform vec4 uChanB[8];
uniform float uPix;
out vec3 vN;
out float vCov;
out vec3 vRel;
out vec3 vCol;
out float vKind;

float pulseC(float k)
{
    k = fract(k);
    return k < 0.35 ? sin(1.5707963 * k / 0.35) : 0.5 + 0.5 * cos(3.1415927 * (k - 0.35) / 0.65);
}

void main()
{
    vec3 p = aPos;
    // The channel is clamped into the tables: a bad vertex never reads outside them.
    int ch = clamp(int(floor(aUV.y + 0.0001)), 0, 7);
    float ph = aUV.y - float(ch);
    float u = aUV.x;
    vec4 A = uChanA[ch];
    vec4 B = uChanB[ch];
    float a = 6.2831853 * (uTime / A.y - A.z * u + ph);
    if (ch == 1 || ch == 2 || ch == 5)
    {
        float wgt = pow(max(u, 0.0), 1.5);
        p.xy += A.x * wgt * (vec2(cos(a), sin(a)) + 0.35 * vec2(sin(0.37 * a + 2.0), cos(0.29 * a)));
        if (ch == 2)
        {
            float g = fract(uTime / B.x + ph);
            float b = (u - (1.0 - g)) / 0.035;
            p += aNrm * A.w * exp(-b * b);
        }
        if (ch == 5)
            p.xy *= 1.0 - uChanA[4].x * pulseC(uTime / uChanA[4].y);
    }
    else if (ch == 3 || ch == 6)
    {
        p.x += A.x * u * sin(a);
        p.z += (A.x / 3.0) * u * sin(1.3 * a + 1.0);
    }
    else if (ch == 4)
    {
        float c = pulseC(uTime / A.y);
        p.xy *= 1.0 - A.x * c * u;
        p.z -= A.w * c * u;
    }
    vCov = 1.0;
    if ((ch == 1 || ch == 2 || ch == 5 || ch == 6 || ch == 7) && B.y > 0.0)
    {
        float want = 0.75 * (-(uM * p + uT).z) * uPix;
        if (want > B.y)
        {
            p += aNrm * (want - B.y);
            vCov = B.y / want;
        }
    }
    vec3 rel = uM * p + uT;
    vRel = rel;
    vN = uM * aNrm;
    vCol = aCol;
    vKind = aKind;
    float d = -rel.z;
    float n = uNF.x;
    float f = uNF.y;
    vec4 clip = vec4(rel.x / uTan.x, rel.y / uTan.y, d * (f + n) / (f - n) - 2.0 * f * n / (f - n), d);
    clip.xy = clip.xy * uWindow.xy + uWindow.zw * d;
    gl_Position = clip;
}
)GLSL";

// A full craft takes two draws: uLook.w below 0.5 keeps the solid pixels, and a higher value keeps
// glass and parts with vCov under 0.999, so one draw alone leaves pieces out. vKind is tested
// between whole numbers: 0 is plain, 1 adds a highlight, 2 is glass, 3 is a lamp that ignores the
// light and takes half the haze. Glass alpha runs from about 0.42 seen face on to 0.95 at its
// edge. uRow turns the target's row into a height in the view, so skyColour matches the sky
// behind. Normals facing away are flipped, which lights both sides of a surface.
const char* const craft = R"GLSL(
in vec3 vN;
in float vCov;
in vec3 vRel;
in vec3 vCol;
in float vKind;
out vec4 fragColor;
uniform vec3 uSunDir;
uniform vec4 uLook;
uniform vec2 uRow;

void main()
{
    bool glass = vKind > 1.5 && vKind < 2.5;
    bool thin = vCov < 0.999;
    if ((uLook.w < 0.5) == (glass || thin))
        discard;
    float tone = uLook.x;
    float haze = uLook.y;
    float fade = uLook.z;
    vec3 V = normalize(-vRel);
    vec3 N = normalize(vN);
    if (dot(N, V) < 0.0)
        N = -N;
    vec3 base = srgbToLinear(vCol);
    vec3 dawn = srgbToLinear(uDawn);
    vec3 sky = skyColour((gl_FragCoord.y + uRow.x) / uRow.y, tone);
    vec3 sun = uSunDir;
    float ndl = max(dot(N, sun), 0.0);
    float facing = clamp(dot(N, V), 0.0, 1.0);
    float rim = (1.0 - facing) * (1.0 - facing) * (1.0 - facing);
    float behind = max(dot(-V, sun), 0.0);
    vec3 shade = srgbToLinear(vec3(0.16, 0.10, 0.26));
    vec3 amb = mix(shade * 0.5, sky * 1.4 + shade * 0.3, 0.5 + 0.5 * N.y);
    vec3 col = base * amb * 0.8 + shade * 0.10 + base * dawn * ndl * 0.5 + dawn * rim * (0.15 + 0.9 * ndl) * (0.6 + 0.6 * behind);
    float a = 1.0;
    vec3 R = reflect(-V, N);
    bool lamp = vKind > 2.5;
    if (lamp)
        col = base * 2.2;
    else if (glass)
    {
        float F = 0.04 + 0.96 * pow(1.0 - facing, 5.0);
        col = base * (amb * 0.4 + 0.22) + skyColour(0.5 + 0.5 * R.y, tone) * F * 1.6 + dawn * pow(max(dot(R, sun), 0.0), 40.0);
        a = clamp(0.4 + 0.55 * F, 0.0, 1.0);
    }
    else if (vKind > 0.5)
        col += dawn * base * pow(max(dot(R, sun), 0.0), 24.0) * 1.2;
    col = mix(col, sky, lamp ? haze * 0.5 : haze);
    a = a * fade * vCov;
    fragColor = vec4(col * a, a);
}
)GLSL";

// Vertex numbers 0 to 3 give the corners (0,0), (1,0), (0,1) and (1,1), the order of a triangle
// strip. uQuad is the centre and half size in target pixels. uPad widens the quad by fractions of
// the picture without stretching it: with half width 100 and pad 0.25, the left corner has uv
// -0.25 and lies 150 pixels from the centre. vUv therefore leaves 0 to 1 in the margin, which
// gives the exhaust room and which the sprite shader has to test for. uTurn is a cosine and sine
// pair; if its length is not 1 the sprite also changes size.
const char* const spriteVertex = R"GLSL(
in float aZero;
uniform vec4 uQuad;
uniform vec2 uTurn;
uniform vec2 uPad;
uniform vec2 uTarget;
out vec2 vUv;
void main()
{
    vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    vec2 uv = mix(-uPad, 1.0 + uPad, c);
    vec2 q = (uv - 0.5) * 2.0 * uQuad.zw;
    vec2 at = uQuad.xy + vec2(uTurn.x * q.x - uTurn.y * q.y, uTurn.y * q.x + uTurn.x * q.y);
    vUv = uv;
    gl_Position = vec4(at / uTarget * 2.0 - 1.0 + aZero, 0.0, 1.0);
}
)GLSL";

// The hull is divided by its alpha before srgbToLinear, since the curve must act on the plain
// colour, and is weighted by alpha again at the end; the test for h.a avoids dividing by 0. uNoz
// entries are x, y, radius and an on flag in picture pixels with y down, hence the flipped vUv.y.
// A flame of radius 4 runs from 4 pixels before the nozzle to 24 past it, and its width falls from
// 3 to 0.8. uNozDir must not be zero while a nozzle is on. Light is added without raising alpha,
// so glow shows outside the hull only under premultiplied blending.
const char* const sprite = R"GLSL(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uHull;
uniform sampler2D uGlow;
uniform vec4 uLook;
uniform vec2 uRow;
uniform vec2 uPx;
uniform vec4 uNoz[4];
uniform vec2 uNozDir;

void main()
{
    vec4 h = vec4(0.0);
    vec3 g = vec3(0.0);
    if (vUv.x >= 0.0 && vUv.y >= 0.0 && vUv.x <= 1.0 && vUv.y <= 1.0)
    {
        vec2 t = vec2(vUv.x, 1.0 - vUv.y);
        h = texture(uHull, t);
        g = texture(uGlow, t).rgb;
    }
    float tone = uLook.x;
    float haze = uLook.y;
    float fade = uLook.z;
    float clock = uLook.w;
    vec3 sky = skyColour((gl_FragCoord.y + uRow.x) / uRow.y, tone);
    vec3 dawn = srgbToLinear(uDawn);
    vec3 c = h.a > 0.0 ? srgbToLinear(h.rgb / h.a) : vec3(0.0);
    c = c * mix(vec3(0.8, 0.72, 0.95), dawn, 0.3) * 0.85;
    c = mix(c, sky, haze);
    vec3 light = srgbToLinear(g) * 1.2;

    vec2 p = vec2(vUv.x, 1.0 - vUv.y) * uPx;
    vec2 d = normalize(uNozDir);
    vec2 nn = vec2(-d.y, d.x);
    for (int i = 0; i < 4; ++i)
    {
        if (uNoz[i].w < 0.5)
            continue;
        vec2 q = p - uNoz[i].xy;
        float along = dot(q, d);
        float r = uNoz[i].z;
        float len = 6.0 * r;
        if (along < -r || along > len)
            continue;
        float k = clamp(along / len, 0.0, 1.0);
        float flick = 0.85 + 0.15 * sin(37.0 * clock + 0.35 * along + 1.7 * float(i));
        float width = r * (0.75 - 0.55 * k);
        float across = dot(q, nn) / max(width, 0.5);
        float body = exp(-across * across) * (1.0 - k) * smoothstep(-r, 0.0, along) * flick;
        light = light + mix(vec3(0.75, 0.85, 1.0), dawn * vec3(1.0, 0.6, 0.35), smoothstep(0.0, 0.6, k)) * body * 1.4;
    }
    light = light * (1.0 - 0.6 * haze);
    float a = h.a * fade;
    fragColor = vec4(c * a + light * fade, a);
}
)GLSL";
// clang-format on
} // namespace solvane::sky::shaders
