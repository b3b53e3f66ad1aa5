// The horizontal raster of random amplitudes.
#define RASTER_RANDOM
#include "RasterShift.hlsli"
