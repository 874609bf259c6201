#ifndef TYPEDEFS_GLOBAL_H
#define TYPEDEFS_GLOBAL_H

#include "video_global.h"

#include <QtGlobal>

// ---- device kinds and camera-control operations ----

// ---- decoded frames ----

#endif // TYPEDEFS_GLOBAL_H
