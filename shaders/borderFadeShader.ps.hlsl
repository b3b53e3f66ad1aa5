// The border blur's edge fade: one minus the smoothstep of the distance to the nearest side
// over the size, per axis, combined as a vector length; a size of 0 fades nothing on its axis.
#include "BorderBlur.hlsli"

Texture2D texture0 : register(t0);

float fadeOf(float position, float length, int size)
{
    if (size <= 0) {
        return 0.0;
    }
    float t = saturate(min(position, length - position) / float(size));
    return 1.0 - t * t * (3.0 - 2.0 * t);
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    float2 extent = float2(texelCount(texture0));
    float ux = fadeOf(pos.x, extent.x, range.x);
    float uy = fadeOf(pos.y, extent.y, range.y);
    float factor = max(0.0, 1.0 - sqrt(ux * ux + uy * uy));
    return readTexel(texture0, pixelOf(pos)) * factor;
}
