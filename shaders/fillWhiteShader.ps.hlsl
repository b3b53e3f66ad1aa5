// c = (1, 1, 1, 1).

float4 main(float4 pos : SV_Position) : SV_Target
{
    return float4(1.0, 1.0, 1.0, 1.0);
}
