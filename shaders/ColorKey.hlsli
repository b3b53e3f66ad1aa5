// The colour key's constants, shared by its mask and border passes.
cbuffer constant0 : register(b0)
{
    float3 key;
    int range;
    float3 len;
    float divie;
};
