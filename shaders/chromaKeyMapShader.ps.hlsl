// Key map of the chroma key and the colour change: x the saturation (or hue) distance,
// yz the pixel's U and V, w 0 inside the key region rising with slope 8 outside.
#include "ChromaKey.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    float4 c = readTexel(texture0, pixelOf(pos));
    if (c.a < 0.001) {
        return float4(0.0, 0.0, 0.0, 0.0);
    }
    float2 uv = chromaOf(c.rgb / c.a);
    // atan2(0, 0) is undefined in GLSL; D3D answers 0, as the key's own hue does.
    float h = uv.x == 0.0 && uv.y == 0.0 ? 0.0 : atan2(uv.y, uv.x) / 3.14159265;
    float s = sqrt(uv.x * uv.x + uv.y * uv.y);
    float dh = abs(h - keyH);
    if (dh >= 1.0) {
        dh = 2.0 - dh;
    }
    float eH = max(0.0, dh - lenH);
    float eS = max(0.0, abs(s - keyS) - lenS);
    return float4(max(abs(keyS - s) / keyS, 8.0 * eH), uv, min(8.0 * (eH + eS), 1.0));
}
