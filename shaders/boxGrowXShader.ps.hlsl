// The horizontal box pass of edge mode 0, per pixel.
#define AXIS_X
#define MODE 0
#include "BoxBlur.hlsli"
