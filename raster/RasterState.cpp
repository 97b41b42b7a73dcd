#include "raster/RasterState.h"

RasterStateRecord RasterState{};
