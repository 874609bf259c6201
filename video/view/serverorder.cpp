#include "serverorder.h"

#include "video/core/videoapplication.h"

bool ServerOrder::firstToAnswer(const std::function<bool(const MediaServerPtr &)> &ask)
{
    const MediaServerList servers = VideoApplication::instance()->servers();
    for (const MediaServerPtr &server : servers) {
        if (ask(server))
            return true;
    }
    return false;
}
