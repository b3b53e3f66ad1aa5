// Alternate strips of the picture slide apart: strips of odd index one way, even the other.
// Pixels whose source lies outside the picture keep the target.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    int offsetX;
    int offsetY;
    uint divide;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    const int2 size = texelCount(texture0);
    const int2 p = pixelOf(pos);
    const uint qy = (uint(p.y) * divide) / uint(size.y);
    const int sy = (qy & 1u) != 0u ? 1 : -1;
    const int sx = p.x + offsetX * sy;
    if (sx < 0 || sx >= size.x) {
        discard;
    }
    const uint qx = (uint(sx) * divide) / uint(size.x);
    const int syPos = p.y + offsetY * ((qx & 1u) != 0u ? 1 : -1);
    if (syPos < 0 || syPos >= size.y) {
        discard;
    }
    return texture0.Load(int3(sx, syPos, 0));
}
