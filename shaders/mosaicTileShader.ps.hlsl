// The mosaic enlarge with light and dark cell rims.
#define TILE_RIM
#include "MosaicCell.hlsli"
