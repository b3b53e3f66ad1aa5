// Coloured vertices (Media::XYZ_COL, straight alpha): position by projection, colour premultiplied and faded.
#include "ObjectVertex.hlsli"

ColorOutput main(float3 position : POSITION, float4 color : COLOR)
{
    ColorOutput o;
    o.pos = transformed(projection, position);
    o.color = fadedColor(color);
    return o;
}
