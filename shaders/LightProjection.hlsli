// lightProjectionBuffer (64 bytes, slot 1 of the shadow vertex shaders).
#ifndef LIGHT_PROJECTION_HLSLI
#define LIGHT_PROJECTION_HLSLI

cbuffer lightProjection : register(b1)
{
    row_major float4x4 lightProjection;
};

#endif
