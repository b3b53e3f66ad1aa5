// The constant buffer of object drawing (objectConstantBuffer, 160 bytes, slot 0 of both stages).
// A row of a matrix is one 16-byte register as stored: output i = dot(v, register i).
#ifndef OBJECT_CONSTANT_HLSLI
#define OBJECT_CONSTANT_HLSLI

cbuffer Constant : register(b0)
{
    row_major float4x4 projection;  // 0
    float alpha;                    // 64: opacity multiplied into every vertex
    int blend;                      // 68: blend mode of the plain shaders; 0 reads no frame
    row_major float4x4 normalWorld; // 80: rotation of normals, first three rows used
    float shine;                    // 144: smoothness written with the normal
};

#endif
