// The vertical raster.
#define RASTER_VERTICAL
#include "RasterShift.hlsli"
