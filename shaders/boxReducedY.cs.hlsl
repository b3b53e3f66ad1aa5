// The vertical box of a blur worked on reduced cells.
#include "BoxReduced.hlsli"
