// The displacement map's move (type 0) and scale (type 1) methods: the range of the four map
// values times len, for scaling also times the distance from the map's centre.
#include "Displacement.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 c = pos.xy + offset;
    float2 uv = mapUv(c);
    float2 low = mapValue(uv, 0);
    float2 high = low;
    for (int i = 1; i < 4; ++i) {
        float2 d = mapValue(uv, i);
        low = min(low, d);
        high = max(high, d);
    }
    float2 k = type == 1 ? c * len : len;
    return displaced(pos.xy, low * k, high * k);
}
