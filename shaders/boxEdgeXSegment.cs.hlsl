// The horizontal box pass of edge mode 2, one segment of a line per thread.
#define AXIS_X
#define MODE 2
#include "BoxBlur.hlsli"
