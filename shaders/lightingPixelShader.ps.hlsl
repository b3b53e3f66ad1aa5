// Deferred lighting over the frame: the light map (ambient plus GGX terms of up to eight lights,
// type 2 with a filtered shadow map) for the caller to combine with the frame.
#include "VectorRule.hlsli"

SamplerState sampler0 : register(s0);
Texture2D normalBuffer : register(t0);
Texture2D depthBuffer : register(t1);
// Slots 2 to 9, the maps filtered (shadowMomentsShader). One array read at a light's index, not a
// choice among eight textures: a software rasteriser runs every branch of such a choice for every
// light.
Texture2D shadows[8] : register(t2);

// 912 bytes. A light record (48 bytes: type int, pos three floats; col four floats; range, depth,
// dummy two floats) is one register each for rows 0, 1 and 2 of source[i], so that col sits at
// 528 + 48 i; the type is read from the bits of row 0's first component.
cbuffer Constant : register(b0)
{
    row_major float4x4 projection[8];  // 0: frame pixel with its depth to light i's shadow map
    row_major float3x4 source[8];      // 512
    int lightNum;                      // 896
    float3 ambient;                    // 900
};

// Mean depth and mean square of the 5 x 5 texels around uv, weights (1, 4, 6, 4, 1) x (1, 4, 6, 4, 1)
// / 256: the map is given filtered, two texels larger on each side, so that one bilinear read at
// the same place gives what 25 reads of the plain map gave.
float2 moments(Texture2D map, float2 uv)
{
    uint width;
    uint height;
    map.GetDimensions(width, height);
    float2 size = float2(float(width), float(height));
    return map.SampleLevel(sampler0, (uv * (size - 4.0) + 2.0) / size, 0.0).rg;
}

// 1 when the pixel lies in front of the map's mean depth, else the variance bound. The pixel is
// (x, y) as SV_Position gives it (the pixel centre, 0.5 past the integer texel) with its depth.
float shadowFactor(int i, float2 pixel, float depth)
{
    float4 q = mul(projection[i], float4(pixel, depth, 1.0));
    q /= q.w;
    float2 m = moments(shadows[i], q.xy * 0.5 + 0.5);
    float t = q.z;
    if (t < m.x) {
        return 1.0;
    }
    float variance = clamp(m.y - m.x * m.x + 0.0001, 0.0, 1.0);
    float gap = t - m.x;
    return variance / (variance + gap * gap);
}

float4 main(float4 pos : SV_Position, float3 ray : NORMAL0) : SV_Target
{
    int3 p = int3(int2(pos.xy), 0);
    float4 N4 = normalBuffer.Load(p);
    if (N4.w < 0.0) {
        discard;
    }
    // A zero normal stays zero: the pixel receives ambient light only.
    float3 N = normalisedOrZero(N4.xyz);
    float3 V = normalisedOrZero(ray);
    float r = (1.0 - N4.w) * (1.0 - N4.w);
    float a2 = r * r;
    float4 result = float4(ambient, 0.0);
    int count = min(lightNum, 8);
    for (int i = 0; i < count; ++i) {
        int type = asint(source[i][0].x);
        if (type != 1 && type != 2) {
            continue;
        }
        float3 L = source[i][0].yzw;
        float4 col = source[i][1];
        float3 H = normalisedOrZero(V + L);
        float fresnelBase = 1.0 - saturate(dot(H, L));
        float F = 0.04 + 0.96 * (fresnelBase * fresnelBase * fresnelBase * fresnelBase * fresnelBase);
        float NL = saturate(dot(N, L));
        float NH = saturate(dot(N, H));
        float NV = saturate(dot(N, V));
        float spread = NH * NH * (a2 - 1.0) + 1.0;
        float D = a2 / (spread * spread);
        float Vis = 0.5 / (NL * sqrt(NV * NV * (1.0 - a2) + a2) + NV * sqrt(NL * NL * (1.0 - a2) + a2) + 0.00001);
        float4 light = col * NL * (D * Vis * F + (1.0 - F));
        if (type == 2) {
            light *= shadowFactor(i, pos.xy, depthBuffer.Load(p).r);
        }
        result += light;
    }
    return result;
}
