// The inner light's vertical pass: the colour times the alpha summed around the pixel.
#define LIGHT_ALPHA
#include "LightRun.hlsli"
