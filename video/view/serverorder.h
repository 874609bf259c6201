#ifndef SERVERORDER_H
#define SERVERORDER_H

#include "video/core/mediaserver.h"
#include "video/core/video_global.h"

#include <functional>

// Where QML names a device without its server: the servers are asked in the
// registry's order until one answers.
class ZYNVIDEO_EXPORT ServerOrder
{
public:
    // Calls `ask` for each server of VideoApplication::servers() in order
    // and stops at the first that returns true; false when none did.
    static bool firstToAnswer(const std::function<bool(const MediaServerPtr &)> &ask);
};

#endif // SERVERORDER_H
