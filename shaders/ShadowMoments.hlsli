// One axis of the shadow map's 5 x 5 binomial filter, (1, 4, 6, 4, 1) / 16, into a picture grown
// by two texels on each side of that axis: the lighting then takes the filtered depth and its
// square with one bilinear read where it took 25. Texels beyond the map read 1, as the lighting's
// white border does.
#ifndef SHADOW_MOMENTS_HLSLI
#define SHADOW_MOMENTS_HLSLI

Texture2D map : register(t0);

float2 moment(int2 p, int2 size)
{
    if (p.x < 0 || p.y < 0 || p.x >= size.x || p.y >= size.y) {
        return float2(1.0, 1.0);
    }
    return map.Load(int3(p, 0)).rg;
}

// step: (1, 0) across, (0, 1) down.
float4 filtered(float4 pos, int2 step)
{
    uint width;
    uint height;
    map.GetDimensions(width, height);
    int2 size = int2(int(width), int(height));
    int2 p = int2(pos.xy) - 2 * step;
    float2 sum = moment(p - 2 * step, size) + moment(p + 2 * step, size);
    sum += 4.0 * (moment(p - step, size) + moment(p + step, size));
    sum += 6.0 * moment(p, size);
    return float4(sum / 16.0, 0.0, 0.0);
}

#endif
