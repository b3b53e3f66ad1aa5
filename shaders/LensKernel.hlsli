// The lens blur: the weighted mean of sampleNum x sampleNum taps, each weighted by the kernel's alpha
// at its column i and row j. Row 0 lies below the pixel: the row coordinate falls before each row.
// LENS_REDUCED samples the reduced picture through sampler 0 at normalised coordinates, step apart;
// otherwise taps are whole pixels, LENS_CLAMP repeating the edge and the other reading 0 outside.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
Texture2D mask : register(t1);
SamplerState sampler0 : register(s0);
cbuffer constant0 : register(b0)
{
    float2 offset;
    float2 step;
    float2 ratio;
    int sampleNum;
};

float4 tapAt(float2 q)
{
#ifdef LENS_REDUCED
    return texture0.SampleLevel(sampler0, q, 0.0);
#else
    int2 p = int2(int(q.x), int(q.y));
#ifdef LENS_CLAMP
    p = clamp(p, int2(0, 0), texelCount(texture0) - 1);
#endif
    return readTexel(texture0, p);
#endif
}

float4 main(float4 pos : SV_Position) : SV_Target
{
#ifdef LENS_REDUCED
    float2 start = pos.xy * ratio + offset;
    float2 advance = step;
#else
    float2 start = pos.xy + offset;
    float2 advance = float2(1.0, 1.0);
#endif
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    float total = 0.0;
    float2 q = start;
    for (int j = 0; j < sampleNum; ++j) {
        q.y -= advance.y;
        q.x = start.x;
        for (int i = 0; i < sampleNum; ++i) {
            float weight = readTexel(mask, int2(i, j)).a;
            sum += weight * tapAt(q);
            total += weight;
            q.x += advance.x;
        }
    }
    // A figure that covers nothing leaves no weight.
    return total > 0.0 ? sum / total : float4(0.0, 0.0, 0.0, 0.0);
}
