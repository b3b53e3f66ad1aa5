// The frame's rows as a 24-bit device-independent bitmap stores them, four bytes a texel: the
// target is (3 width + 3) / 4 texels wide, its row y holds frame row height - 1 - y, byte b of a
// row is channel b mod 3 (B, G, R) of pixel b / 3 as the opaque shader gives it, and the bytes
// past the last pixel are 0. Each byte is quantized as a B8G8R8X8 target quantizes its channel.
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);

float byteOf(int b, int row, int width)
{
    int pixel = b / 3;
    if (pixel >= width) {
        return 0.0;
    }
    float4 t = loadTexel(texture0, int2(pixel, row));
    int channel = b - pixel * 3;
    return channel == 0 ? t.b : (channel == 1 ? t.g : t.r);
}

float4 main(float4 pos : SV_Position) : SV_Target
{
    int2 size = texelCount(texture0);
    int2 p = pixelOf(pos);
    int row = size.y - 1 - p.y;
    int b = p.x * 4;
    return float4(byteOf(b, row, size.x), byteOf(b + 1, row, size.x), byteOf(b + 2, row, size.x),
                  byteOf(b + 3, row, size.x));
}
