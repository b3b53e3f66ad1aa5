// Chroma key, final pass: the source times the key map's keep factor.
#include "ChromaKey.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return chromaFinal(pos, false);
}
