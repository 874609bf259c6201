#include "playbackrecord.h"

bool operator<(const PlaybackRecord::Fragment &l, const PlaybackRecord::Fragment &r)
{
    return l.begin < r.begin && l.end < r.end;
}
