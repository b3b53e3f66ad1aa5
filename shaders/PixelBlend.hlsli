// One texel of the single-pixel compute shaders: d the texel there, c the premultiplied colour.
#ifndef PIXEL_BLEND_HLSLI
#define PIXEL_BLEND_HLSLI

float4 blendPixel(float4 d, float4 c, int blend)
{
    if (blend < 0) {
        return c;
    }
    if (blend == 0) {
        return d * (1.0 - c.a) + c;
    }
    float a = d.a * (1.0 - c.a) + c.a;
    if (blend == 1) {
        return float4(d.rgb + c.rgb, a);
    }
    if (blend == 2) {
        return float4(d.rgb - c.rgb, a);
    }
    if (blend == 3) {
        return float4(d.rgb * (1.0 - c.a) + d.rgb * c.rgb, a);
    }
    return c;
}

#endif
