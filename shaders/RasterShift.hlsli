// The raster: output row y (column x with RASTER_VERTICAL) is the mean of the input texels
// between the shifts of its two neighbouring lines, so that a steep wave leaves no gaps.
// RASTER_RANDOM sums nine components whose amplitudes come from the noise texture and change
// once a wavelength.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
#ifdef RASTER_RANDOM
Texture2D random : register(t1);
#endif
cbuffer constant0 : register(b0)
{
    int type;
    int offset;
    float length;
    float cycle;
    float PI2divideRange;
    float divideRange;
};

#ifdef RASTER_RANDOM
// The amplitude of component (j, o) at the scaled position a. fmod keeps the sign, so a
// negative index reads outside the texture: 0.
float amplitude(float a, int j, int o)
{
    int i = int(fmod(trunc(a * divideRange) + float(1 + o + 6 * j), 256.0));
    int2 p = j == 0 ? int2(i, 1 + o) : (j == 1 ? int2(7 + o, i) : int2(i, i));
    return readTexel(random, p).r;
}

float shift(float band)
{
    float s = 0.0;
    [unroll] for (int j = 0; j < 3; ++j) {
        float a = band + cycle / float(1 << j);
        [unroll] for (int o = 0; o < 3; ++o) {
            float ao = float(1 << o) * a;
            s += float(1 << (4 - j - o)) / 49.0 * amplitude(ao, j, o) * sin(ao * PI2divideRange);
        }
    }
    return s;
}
#else
float shift(float band)
{
    return sin((band + cycle) * PI2divideRange);
}
#endif

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = int2(pos.xy);
#ifdef RASTER_VERTICAL
    int band = p.x;
    int across = p.y;
#else
    int band = p.y;
    int across = p.x;
#endif
    float s0 = shift(float(band - 1));
    float s1 = shift(float(band + 1));
    int base = across + offset - int(trunc(length));
    int first = base + int(trunc(min(s0, s1) * length + 0.5));
    int last = base + int(trunc(max(s0, s1) * length + 0.5));
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int k = first; k <= last; ++k) {
#ifdef RASTER_VERTICAL
        sum += readTexel(texture0, int2(p.x, k));
#else
        sum += readTexel(texture0, int2(k, p.y));
#endif
    }
    return sum / float(last - first + 1);
}
