// The input and constants of the passes that sample along a direction: the directional blur and
// the glow's streaks. offset moves the pixel into the input; step is one sample forward,
// step x stepRatio one backward.
#ifndef DIRECTION_STEP_HLSLI
#define DIRECTION_STEP_HLSLI
#include "TexelRead.hlsli"

Texture2D texture0 : register(t0);
cbuffer constant0 : register(b0)
{
    float2 offset;
    float2 step;
    float stepRatio;
    int sampleNum;
};

#endif
