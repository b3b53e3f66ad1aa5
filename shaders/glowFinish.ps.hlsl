// The glow's softening by a box of 3 x 3 and the picture added, in one pass: the mean of the glow
// texels from the pixel less shift to two further (0 outside), then the picture's texel at the pixel
// plus offset (0 outside) added as the image-adding blend adds it. Writes every pixel.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
Texture2D texture1 : register(t1);
cbuffer constant0 : register(b0)
{
    int2 shift;
    int2 offset;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 p = pixelOf(pos);
    int2 first = p - shift;
    float4 rows = float4(0.0, 0.0, 0.0, 0.0);
    for (int y = 0; y < 3; ++y) {
        float4 row = float4(0.0, 0.0, 0.0, 0.0);
        for (int x = 0; x < 3; ++x) {
            row += readTexel(texture0, first + int2(x, y));
        }
        rows += row * (1.0 / 3.0);
    }
    float4 glow = rows * (1.0 / 3.0);
    float4 image = readTexel(texture1, p + offset);
    return float4(image.rgb + glow.rgb, image.a * (1.0 - glow.a) + glow.a);
}
