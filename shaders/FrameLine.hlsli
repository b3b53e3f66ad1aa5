// Frame line: the distance e inside the outer rounded rectangle; the line covers e < len with
// both edges antialiased over one pixel, the picture shows inside it.
#ifndef FRAME_LINE_HLSLI
#define FRAME_LINE_HLSLI

#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float4 color;
    float2 center;
    float2 offset;
    float2 dist;
    float radius;
    float len;
};

float4 frameOf(float4 pos, float4 stroke)
{
    float2 d = dist - abs(pos.xy - center);
    float m = min(d.x, d.y);
    float2 c = d - radius;
    float e = c.x < 0.0 && c.y < 0.0 ? min(radius - sqrt(dot(c, c)), m) : m;
    if (e < 0.0) {
        return float4(0.0, 0.0, 0.0, 0.0);
    }
    if (e < len) {
        return stroke * min(e, 1.0);
    }
    float k = min(e - len, 1.0);
    return readTexel(texture0, pixelOf(pos) + int2(offset)) * k + stroke * (min(len, 1.0) * (1.0 - k));
}

#endif
