// The horizontal box pass of edge mode 2, per pixel.
#define AXIS_X
#define MODE 2
#include "BoxBlur.hlsli"
