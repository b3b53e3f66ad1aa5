// Chroma key, final pass with border correction over the key map.
#include "ChromaKey.hlsli"

float4 main(float4 pos : SV_Position) : SV_Target
{
    return chromaFinal(pos, true);
}
