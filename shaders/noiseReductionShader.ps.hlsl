// Pulls the pixel toward the texels of the (2 range + 1)^2 square that differ from it by little:
// each channel difference counts fully up to limit and not at all from 2 limit, bounded by both alphas.
// Texels below alpha 0.001 are copied.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int range;
    float level;
    float limit;
};

// The pull of the square's texels on c at p; bounded tests each tap's place, as a tap near the
// picture's edge needs.
float3 pullOf(float4 c, int2 p, bool bounded)
{
    float3 sum = float3(0.0, 0.0, 0.0);
    for (int y = -range; y <= range; ++y) {
        for (int x = -range; x <= range; ++x) {
            float4 n = bounded ? readTexel(texture0, p + int2(x, y)) : loadTexel(texture0, p + int2(x, y));
            float3 d = n.rgb - c.rgb;
            float3 m = abs(d);
            float3 v = min(max(m - max(2.0 * (m - limit), 0.0), 0.0), min(c.a, n.a));
            sum += sign(d) * v;
        }
    }
    return sum;
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    float4 c = readTexel(texture0, p);
    if (c.a < 0.001) {
        return c;
    }
    int2 size = texelCount(texture0);
    // Inside the picture no tap needs the bounds test, which costs as much as the tap.
    float3 sum;
    if (p.x >= range && p.y >= range && p.x + range < size.x && p.y + range < size.y) {
        sum = pullOf(c, p, false);
    } else {
        sum = pullOf(c, p, true);
    }
    return float4(c.rgb + sum * level, c.a);
}
