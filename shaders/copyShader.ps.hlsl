// c = the texel under the pixel; reads outside the texture return zero.
Texture2D texture0 : register(t0);

float4 main(float4 pos : SV_Position) : SV_Target
{
    return texture0.Load(int3(pos.xy, 0));
}
