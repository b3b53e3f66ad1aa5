// The horizontal raster.
#include "RasterShift.hlsli"
