// The outer light's horizontal pass: the texels summed behind the pixel, 2 range wider.
#define AXIS_X
#define GROW
#include "LightRun.hlsli"
