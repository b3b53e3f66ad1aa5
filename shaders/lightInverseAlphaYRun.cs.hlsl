// The back light's vertical pass: the colour times 1 - alpha summed around the pixel.
#define LIGHT_ALPHA
#define LIGHT_INVERSE
#include "LightRun.hlsli"
