// The horizontal box pass of edge mode 0, one segment of a line per thread.
#define AXIS_X
#define MODE 0
#include "BoxBlur.hlsli"
