// The mirrored spectrum: each band grows from the middle up and down by half its height.
#include "WaveCell.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    const WaveCell cell = waveCell(pos);
    const float h = clamp(readTexel(values, int2(int(cell.column), 0)).r * gain, 0.0, 1.0);
    return waveColor(cell.filled && cellTouches(cell, 0.5 - 0.5 * h, 0.5 + 0.5 * h));
}
