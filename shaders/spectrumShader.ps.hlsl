// The spectrum: one band a column of cells, rising from the bottom; the bottom row is always lit.
#include "WaveCell.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    const WaveCell cell = waveCell(pos);
    const float h = clamp(readTexel(values, int2(int(cell.column), 0)).r * gain, 0.0, 1.0);
    return waveColor(cell.filled && cellTouches(cell, 1.0 - h, 1.0));
}
