#ifndef LOGSCRUBBER_H
#define LOGSCRUBBER_H

#include "video_global.h"

#include <QString>
#include <QUrl>

// The session opening carries the password as the query item "pw", and Qt's
// network error texts quote the whole URL; everything that may reach the log
// or the user passes through here first.
class ZYNVIDEO_EXPORT LogScrubber
{
public:
    static QString scrub(const QString &text);
    static QString scrub(const QUrl &url);
};

#endif // LOGSCRUBBER_H
