// type 2: (2 T(x, y) + T(x, y - 1) + T(x, y + 1)) / 4; else rows whose parity differs from type
// become the mean of their neighbours, and the others the mean of themselves twice (exact).
// Rows clamped to the texture; two fetches where three were taken, and no branch by row.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int type;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    int last = texelCount(texture0).y - 1;
    int up = clamp(p.y - 1, 0, last);
    int down = clamp(p.y + 1, 0, last);
    if (type == 2) {
        return (2.0 * loadTexel(texture0, p) + loadTexel(texture0, int2(p.x, up)) +
                loadTexel(texture0, int2(p.x, down))) / 4.0;
    }
    bool rebuilt = (p.y & 1) != type;
    float4 a = loadTexel(texture0, int2(p.x, rebuilt ? up : p.y));
    float4 b = loadTexel(texture0, int2(p.x, rebuilt ? down : p.y));
    return (a + b) / 2.0;
}
