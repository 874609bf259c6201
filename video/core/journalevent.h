#ifndef JOURNALEVENT_H
#define JOURNALEVENT_H

#include "video_global.h"
#include "journaleventcategory.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace Journal {

// One event of a media server's journal.
class ZYNVIDEO_EXPORT Event
{
public:
    QString categoryId;
    QString categoryName;
    QString computer;
    QString computerId;
    QString subject;
    QString subjectId;
    QString subjectType;
    QString subjectTypeId;
    QString text;
    // Keeps the offset the server wrote ("Z", "+hh:mm" or none for local
    // time), so events of servers in other zones compare correctly.
    QDateTime time;

    // One element of the answer's "Results"; the category name comes from
    // the server's categories.
    static Event FromVariantMap(const QVariantMap &eMap, const EventCatMap &catMap);

    // The event as the journal view hands it to the user interface.
    QVariantMap toVariantMap() const;
};

ZYNVIDEO_EXPORT bool operator<(const Event &l, const Event &r);

// In the order of the server's answer.
typedef QList<Event> EventList;

} // namespace Journal

#endif // JOURNALEVENT_H
