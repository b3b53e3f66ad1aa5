// The vertical box pass of edge mode 0, per pixel.
#define MODE 0
#include "BoxBlur.hlsli"
