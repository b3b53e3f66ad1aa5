// Ripple: waves of width 1 / multiply.x travel outward from center; at distance d the front has
// passed by w = offset - d, and the pixel lies in wave k = floor(w x multiply.x) (0 at the front).
// rippleNum waves are shown (all while 0), every interval-th of them, each a cosine dip of depth
// multiply.y that moves the pixel toward the centre; amplifier makes the first waves grow (above 0)
// or the waves fade out inverted (below 0).
Texture2D texture0 : register(t0);
SamplerState sampler0 : register(s0);
cbuffer constant0 : register(b0)
{
    float2 center;
    float2 multiply;
    float offset;
    int rippleNum;
    int interval;
    int amplifier;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 p = pos.xy;
    float2 v = p - center;
    float d = length(v);
    float4 unchanged = texture0.Load(int3(int2(p), 0));
    if (d == 0.0) {
        return unchanged;
    }
    float w = offset - d;
    float wave = w * multiply.x;
    int k = int(floor(wave));
    if (rippleNum > 0 && (k < 0 || k >= rippleNum)) {
        return unchanged;
    }
    // Of non-negative operands: GLSL leaves the remainder of a negative one undefined.
    if (interval > 0 && abs(k) % interval != 0) {
        return unchanged;
    }
    float r = (cos(6.283185307 * (wave - float(k))) - 1.0) * multiply.y / d;
    if (amplifier > 0) {
        if (k < amplifier) {
            r = float(k) * r / float(amplifier);
        }
    } else if (amplifier < 0) {
        int fade = -amplifier;
        r = k < fade ? -r * (1.0 - float(k) / float(fade)) : 0.0;
    }
    uint width;
    uint height;
    texture0.GetDimensions(width, height);
    return texture0.SampleLevel(sampler0, (p + v * r) / float2(float(width), float(height)), 0.0);
}
