#ifndef JOURNALEVENTCATEGORY_H
#define JOURNALEVENTCATEGORY_H

#include "video_global.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace Journal {

// One event category of a media server's journal.
class ZYNVIDEO_EXPORT EventCategory
{
public:
    QString id;
    QString name;

    // "ID" and "Name" of one element of the category reply.
    static EventCategory FromVariantMap(const QVariantMap &catMap);
};

// Category id -> category.
typedef QMap<QString, EventCategory> EventCatMap;
typedef QList<EventCategory> EventCatList;

} // namespace Journal

#endif // JOURNALEVENTCATEGORY_H
