// The outer light's vertical pass: the colour times the alpha summed behind the pixel, 2 range taller.
#define LIGHT_ALPHA
#define GROW
#include "LightRun.hlsli"
