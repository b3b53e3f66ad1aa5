// The outline's tiles: the least and greatest alpha of each BORDER_TILE x BORDER_TILE block of the
// source, one thread a tile.
#include "TexelRead.hlsli"

#define BORDER_TILE 16

Texture2D texture0 : register(t0);
RWTexture2D<float4> output0 : register(u0);

[numthreads(8, 8, 1)]
void main(uint3 id : SV_DispatchThreadID)
{
    uint columns;
    uint rows;
    output0.GetDimensions(columns, rows);
    if (id.x >= columns || id.y >= rows) {
        return;
    }
    int2 size = texelCount(texture0);
    int2 first = int2(id.xy) * BORDER_TILE;
    int2 last = min(first + BORDER_TILE, size);
    float least = 1.0;
    float most = 0.0;
    for (int y = first.y; y < last.y; ++y) {
        for (int x = first.x; x < last.x; ++x) {
            float a = loadTexel(texture0, int2(x, y)).a;
            least = min(least, a);
            most = max(most, a);
        }
    }
    output0[int2(id.xy)] = float4(least, most, 0.0, 0.0);
}
