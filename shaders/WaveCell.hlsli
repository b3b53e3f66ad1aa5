// The cells of the sound pictures: the output is cut into resolution x by
// resolution y cells; a bar fills the middle "fill" halves of its cell across,
// a step the middle "fill" halves of its cell up and down. Values come one per
// column of cells from a one-row float texture.
#ifndef WAVE_CELL_HLSLI
#define WAVE_CELL_HLSLI

#include "TexelRead.hlsli"

cbuffer Constant : register(b0)
{
    float4 color;
    uint outputWidth;
    uint outputHeight;
    uint resolutionX;
    uint resolutionY;
    float fillX;
    float fillY;
    float gain;
    float padding;
};

Texture2D values : register(t0);

struct WaveCell {
    // Column and row of the cell.
    uint column;
    uint row;
    // Whether the pixel lies in the filled part of its cell.
    bool filled;
};

WaveCell waveCell(float4 pos)
{
    const int2 pixel = pixelOf(pos);
    const float u = (float(pixel.x) + 0.5) / float(outputWidth) * float(resolutionX);
    const float v = (float(pixel.y) + 0.5) / float(outputHeight) * float(resolutionY);
    WaveCell cell;
    cell.column = min(uint(u), resolutionX - 1);
    cell.row = min(uint(v), resolutionY - 1);
    cell.filled = abs(frac(u) - 0.5) <= fillX && abs(frac(v) - 0.5) <= fillY;
    return cell;
}

// Whether the cell's rows [row, row + 1) / resolution y touch [low, high] (top 0, bottom 1).
bool cellTouches(WaveCell cell, float low, float high)
{
    const float top = float(cell.row) / float(resolutionY);
    const float bottom = float(cell.row + 1) / float(resolutionY);
    return bottom >= low && top <= high;
}

float4 waveColor(bool lit)
{
    return lit ? float4(color.rgb * color.a, color.a) : float4(0.0, 0.0, 0.0, 0.0);
}

#endif
