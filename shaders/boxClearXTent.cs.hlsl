// Both horizontal box passes of edge mode 1 in one, one segment of a line per thread.
#define AXIS_X
#define MODE 1
#include "BoxTent.hlsli"
