// The vertical box pass of edge mode 1, per pixel.
#define MODE 1
#include "BoxBlur.hlsli"
