// The vertical raster of random amplitudes.
#define RASTER_RANDOM
#define RASTER_VERTICAL
#include "RasterShift.hlsli"
