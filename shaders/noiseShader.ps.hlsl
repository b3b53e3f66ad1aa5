// "ノイズ": the alpha the picture is multiplied by, from fractal value noise over the smoothed
// noise texture (types 0, 1, 2, 4, 5) or from the uniform texture interpolated over time (type 3).
Texture2D noise : register(t0);
SamplerState sampler0 : register(s0);
cbuffer constant0 : register(b0)
{
    float3 step;
    int type;
    float2 offset;
    float2 cycle;
    float accelerate;
    float level;
    float limit;
    float limitRatio;
};

static const float PI = 3.14159265358979;

float lattice(int3 i)
{
    return noise.Load(int3((i.x + 79 * i.z) & 255, (i.y + 79 * i.z) & 255, 0)).r;
}

float ease(float f)
{
    return (1.0 - cos(PI * f)) * 0.5;
}

float valueNoise(float3 q)
{
    float3 c = floor(q);
    float3 f = q - c;
    int3 i = int3(c);
    float3 w = float3(ease(f.x), ease(f.y), ease(f.z));
    float plane[2];
    [unroll] for (int k = 0; k < 2; ++k) {
        float top = lerp(lattice(i + int3(0, 0, k)), lattice(i + int3(1, 0, k)), w.x);
        float bottom = lerp(lattice(i + int3(0, 1, k)), lattice(i + int3(1, 1, k)), w.x);
        plane[k] = lerp(top, bottom, w.y);
    }
    return lerp(plane[0], plane[1], w.z);
}

// Each octave halves the frequency; the earlier octaves are halved again, so the last weighs most.
float fractal(float3 q, bool folded)
{
    float total = 0.0;
    [unroll] for (int n = 0; n < 6; ++n) {
        float v = valueNoise(q);
        total = total * 0.5 + (folded ? abs(v) : v);
        q = q * 0.5 + step;
    }
    return total;
}

float strength(float2 p)
{
    if (type == 3) {
        float zz = accelerate * 10.0;
        float f = frac(zz);
        float i = zz - f;
        float a1 = noise.Sample(sampler0, (p + 79.0 * i + 0.5) / 256.0).r;
        float a2 = noise.Sample(sampler0, (p + 79.0 * (i + 1.0) + 0.5) / 256.0).r;
        return saturate(a1 + (a2 - a1) * f - limit);
    }
    if (type < 0 || type > 5) {
        return 0.0;
    }
    // One fractal for every type, the type's mapping chosen afterwards: a software rasteriser
    // runs every branch of a choice, and each fractal is 48 texel reads.
    float f = fractal(float3(p, accelerate), type == 1 || type == 2 || type == 4);
    float v = f + 0.5;
    v = type == 1 ? 1.0 - 2.0 * f : v;
    v = type == 2 ? 2.0 * f : v;
    v = type == 4 ? sin((0.5 - f + p.x / 256.0) * 4.0 * PI) * 0.5 + 0.5 : v;
    v = type == 5 ? sin(sin(f * 8.0 * PI) * 2.0 * PI) * 0.5 + 0.5 : v;
    return saturate((v - limit) * limitRatio);
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 p = floor(pos.xy) * cycle + offset;
    float e = strength(p);
    float alpha = level > 1.0 ? (2.0 - level) * e : 1.0 - level * (1.0 - e);
    return float4(0.0, 0.0, 0.0, alpha);
}
