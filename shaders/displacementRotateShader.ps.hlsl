// The displacement map's rotation method: each of the four map values turns its corner of the
// pixel square about the map's centre by its value x len.x; the range is the box of the turned
// corners.
#include "Displacement.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 c = pos.xy + offset;
    float2 uv = mapUv(c);
    float2 low = float2(1e30, 1e30);
    float2 high = float2(-1e30, -1e30);
    for (int i = 0; i < 4; ++i) {
        float t = mapValue(uv, i).x * len.x;
        float s = sin(t);
        float co = cos(t);
        float2 q = c + float2(float(i & 1), float(i >> 1));
        float2 turned = float2(co * q.x - s * q.y, s * q.x + co * q.y);
        low = min(low, turned);
        high = max(high, turned);
    }
    return displaced(pos.xy, low - c - 0.5, high - c - 0.5);
}
