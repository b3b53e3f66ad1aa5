// The horizontal box pass of edge mode 1, per pixel.
#define AXIS_X
#define MODE 1
#include "BoxBlur.hlsli"
