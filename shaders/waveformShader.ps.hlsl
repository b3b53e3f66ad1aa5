// The waveform: one sample a column of cells, from the middle up for positive
// values; the cell row of the middle line is always lit.
#include "WaveCell.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    const WaveCell cell = waveCell(pos);
    const int count = texelCount(values).x;
    const int index = int(((2 * cell.column + 1) * uint(count)) / (2 * resolutionX));
    const float a = clamp(readTexel(values, int2(index, 0)).r * gain, -0.5, 0.5);
    const float low = min(0.5, 0.5 - a);
    const float high = max(0.5, 0.5 - a);
    const float top = float(cell.row) / float(resolutionY);
    const float bottom = float(cell.row + 1) / float(resolutionY);
    return waveColor(cell.filled && bottom > low && top <= high);
}
