// Pixel stage of object drawing, sets 0 to 2. The including file declares the rasterizer-ordered
// buffers itself (the build turns only the main file's declarations into read-write textures) and
// defines OBJECT_DEPTH (set 1: depthBuffer, transparentBuffer, transparentDepthBuffer at u1 to u3)
// or OBJECT_NORMAL (set 2: also normalBuffer, normalTransparentBuffer at u4 and u5) before it.
//
// Derivatives and samples are all taken before the first discard: SPIR-V's OpKill ends the
// invocation, so later derivatives in its quad would be undefined. Image stores made before a
// discard stand.
#ifndef OBJECT_PIXEL_HLSLI
#define OBJECT_PIXEL_HLSLI

#include "TexelRead.hlsli"
#include "ModeBlend.hlsli"
#include "ObjectConstant.hlsli"

Texture2D frameBuffer : register(t1);

#ifdef OBJECT_NORMAL
#define OBJECT_DEPTH 1
#endif

// The mean of n.x x n.y cell-centre samples over the footprint extent around uv, each taken with
// the cell size as gradient.
float4 footprintCells(Texture2D tex, SamplerState state, float2 uv, float2 extent, int2 n)
{
    float2 cell = extent / float2(n);
    float2 origin = uv - extent * 0.5;
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    // One flat loop: the software rasterizer runs a nested loop with a
    // per-pixel bound several times slower. Same cells, same summing order.
    int count = n.x * n.y;
    for (int c = 0; c < count; ++c) {
        int j = c / n.x;
        int i = c - j * n.x;
        float2 at = origin + (float2(float(i), float(j)) + 0.5) * cell;
        sum += tex.SampleGrad(state, at, float2(cell.x, 0.0), float2(0.0, cell.y));
    }
    return sum / float(n.x * n.y);
}

// The footprint extent of uv at this pixel: |d uv / dx| + |d uv / dy| (coarse derivatives).
float2 footprintExtent(float2 uv)
{
    return abs(ddx_coarse(uv)) + abs(ddy_coarse(uv));
}

// Texels of the footprint k = size x (|d uv / dx| + |d uv / dy|) per axis (coarse derivatives): one
// sample below 1.05 on both axes, else footprintCells with
// n = clamp(trunc(k x 0.5 + 1.5), 1, 16).
float4 footprintSample(Texture2D tex, SamplerState state, float2 uv)
{
    float2 dx = ddx_coarse(uv);
    float2 dy = ddy_coarse(uv);
    uint width;
    uint height;
    tex.GetDimensions(width, height);
    float2 extent = abs(dx) + abs(dy);
    float2 k = float2(float(width), float(height)) * extent;
    if (k.x < 1.05 && k.y < 1.05) {
        return tex.SampleGrad(state, uv, dx, dy);
    }
    int2 n = clamp(int2(k * 0.5 + 1.5), int2(1, 1), int2(16, 16));
    return footprintCells(tex, state, uv, extent, n);
}

// Set 0: s the source, A its opacity (textured: the interpolated opacity; coloured: 1, the colour
// being faded already). Mode 0 reads no frame; the others compose with frameBuffer through the
// blend formula (ModeBlend.hlsli), which discards a source alpha below 0.001.
float4 plainOutput(float4 s, float A, int2 p)
{
    if (blend == 0) {
        return s * A;
    }
    return blendMode(s, readTexel(frameBuffer, p), blend, A);
}

#ifdef OBJECT_DEPTH

static const float4 kNoNormal = float4(0.0, 0.0, 0.0, -1.0);

// Sets 1 and 2 at pixel p with depth z (a larger z is nearer; 51.2 / z is the distance). n is the
// fragment's normal with shine as fourth component (set 2 only).
float4 depthOutput(float4 s, float A, int2 p, float z, float4 n)
{
    float D = depthBuffer[p];
    float f = 1.0;
    if (D > 0.0) {
        // How far the fragment lies in front of the stored surface, plus half a unit.
        f = 51.2 * (1.0 / D - 1.0 / z) + 0.5;
        if (f <= 0.0) {
            discard;
        }
    }
    float T = transparentDepthBuffer[p];
    float4 c;
    if (blend == 0) {
        c = s * A;
    } else {
        float4 frame = readTexel(frameBuffer, p);
        float4 d = T < D ? transparentBuffer[p] * (1.0 - frame.a) + frame : frame;
        c = blendMode(s, d, blend, A);
    }
    if (f < 1.0) {
        // Soft intersection within one distance unit: nothing else is written.
        return c * f;
    }
    if (c.a < 0.99) {
        if (c.a < 0.001) {
            discard;
        }
        float4 old = transparentBuffer[p];
        if (z >= T) {
            transparentDepthBuffer[p] = z;
            transparentBuffer[p] = old * (1.0 - c.a) + c;
#ifdef OBJECT_NORMAL
            if (c.a >= (1.0 - c.a) * old.a) {
                normalTransparentBuffer[p] = n;
            }
#endif
        } else {
            transparentBuffer[p] = c * (1.0 - old.a) + old;
#ifdef OBJECT_NORMAL
            if (old.a < (1.0 - old.a) * c.a) {
                normalTransparentBuffer[p] = n;
            }
#endif
        }
        // The translucent layer keeps the fragment; the render target gets nothing.
        discard;
    }
    if (T < z) {
        transparentDepthBuffer[p] = z;
        transparentBuffer[p] = float4(0.0, 0.0, 0.0, 0.0);
#ifdef OBJECT_NORMAL
        normalTransparentBuffer[p] = kNoNormal;
#endif
    }
    depthBuffer[p] = z;
#ifdef OBJECT_NORMAL
    normalBuffer[p] = n;
#endif
    return c;
}

#endif

#endif
