// The horizontal box of a blur worked on reduced cells.
#define AXIS_X
#include "BoxReduced.hlsli"
