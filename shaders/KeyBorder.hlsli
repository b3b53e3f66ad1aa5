// Border correction of the keys: k = max(0, (S w divie - 1) r + 1), S the sum of the map's
// alpha over the (2r + 1)-square around p, texels outside the map counting 0.
#ifndef KEY_BORDER_HLSLI
#define KEY_BORDER_HLSLI

float borderKeep(Texture2D map, int2 p, float w, int r, float divie)
{
    uint width;
    uint height;
    map.GetDimensions(width, height);
    int x0 = max(p.x - r, 0);
    int x1 = min(p.x + r, int(width) - 1);
    int y1 = min(p.y + r, int(height) - 1);
    float sum = 0.0;
    // The bound comes from the constants (up to 161 x 161 fetches): not unrolled.
    [loop] for (int y = max(p.y - r, 0); y <= y1; ++y) {
        [loop] for (int x = x0; x <= x1; ++x) {
            sum += map.Load(int3(x, y, 0)).a;
        }
    }
    return max(0.0, (sum * w * divie - 1.0) * float(r) + 1.0);
}

#endif
