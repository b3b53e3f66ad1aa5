// The horizontal box pass of edge mode 1, one segment of a line per thread.
#define AXIS_X
#define MODE 1
#include "BoxBlur.hlsli"
