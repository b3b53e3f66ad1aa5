// The light bloom's horizontal box: the sum of the 2 range + 1 texels around the pixel on its row,
// times divive. Texels outside the picture count as 0, so only those inside are read.
Texture2D texture0 : register(t0);

cbuffer constant0 : register(b0)
{
    int range;
    float divive;
};

float4 main(float4 pos : SV_Position) : SV_Target
{
    uint width;
    uint height;
    texture0.GetDimensions(width, height);
    int2 p = int2(pos.xy);
    int last = int(width) - 1;
    int first = max(-range, -p.x);
    int end = min(range, last - p.x);
    float4 sum = float4(0.0, 0.0, 0.0, 0.0);
    for (int i = first; i <= end; ++i) {
        sum += texture0.Load(int3(p + int2(i, 0), 0));
    }
    return sum * divive;
}
