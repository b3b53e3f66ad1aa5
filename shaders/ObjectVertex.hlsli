// Vertex stage of object drawing. Inputs are declared in record order (POSITION, NORMAL,
// TEXUV, COLOR), so that the input layout's appended offsets match the 28- and 40-byte records.
#ifndef OBJECT_VERTEX_HLSLI
#define OBJECT_VERTEX_HLSLI

#include "ObjectConstant.hlsli"
#include "VectorRule.hlsli"

struct UvOutput {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float opacity : COLOR0;
};

struct UvNormalOutput {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float opacity : COLOR0;
    float4 normal : NORMAL0;
};

struct ColorOutput {
    float4 pos : SV_Position;
    float4 color : COLOR0;
};

struct ColorNormalOutput {
    float4 pos : SV_Position;
    float4 color : COLOR0;
    float4 normal : NORMAL0;
};

struct ShadowOutput {
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float opacity : COLOR0;
};

// Each output component is the dot product of (p, 1) with one row of m.
float4 transformed(float4x4 m, float3 p)
{
    float4 v = float4(p, 1.0);
    return float4(dot(v, m[0]), dot(v, m[1]), dot(v, m[2]), dot(v, m[3]));
}

// The vertex colour made premultiplied and faded.
float4 fadedColor(float4 c)
{
    return float4(c.rgb * c.a, c.a) * alpha;
}

// The normalised normal rotated by the first three rows of normalWorld, shine as fourth component.
float4 worldNormal(float3 n)
{
    float3 u = normalisedOrZero(n);
    return float4(dot(u, normalWorld[0].xyz), dot(u, normalWorld[1].xyz), dot(u, normalWorld[2].xyz), shine);
}

#endif
