// The inner light's horizontal pass: the texels summed around the pixel.
#define AXIS_X
#include "LightRun.hlsli"
