/*
 * Converts journal events from the server's answer and into the map for the user interface, and
 * orders them by time.
 */
#include "journalevent.h"

namespace Journal {

Event Event::FromVariantMap(const QVariantMap &eMap, const EventCatMap &catMap)
{
    Event event;
    event.categoryId = eMap.value(QStringLiteral("CategoryID")).toString();
    // An id missing from the categories gives an empty name; the event is still kept.
    event.categoryName = catMap.value(event.categoryId).name;
    event.computer = eMap.value(QStringLiteral("Computer")).toString();
    event.computerId = eMap.value(QStringLiteral("ComputerID")).toString();
    event.subject = eMap.value(QStringLiteral("Subject")).toString();
    event.subjectId = eMap.value(QStringLiteral("SubjectID")).toString();
    event.subjectType = eMap.value(QStringLiteral("SubjectType")).toString();
    event.subjectTypeId = eMap.value(QStringLiteral("SubjectTypeID")).toString();
    event.text = eMap.value(QStringLiteral("Text")).toString();
    // A text that cannot be parsed gives an invalid time, which ComputerRequest::setResult skips
    // when it looks for the newest event.
    event.time = QDateTime::fromString(eMap.value(QStringLiteral("Time")).toString(), Qt::ISODate);
    return event;
}

QVariantMap Event::toVariantMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("id"), QString(QLatin1String("")));
    // Written in the event's own offset, without milliseconds; isoDate keeps them.
    map.insert(QStringLiteral("time"), time.toString(QStringLiteral("dd.MM.yy hh:mm:ss")));
    map.insert(QStringLiteral("text"), text);
    map.insert(QStringLiteral("type"), categoryName);
    map.insert(QStringLiteral("isoDate"), time.toString(Qt::ISODateWithMs));
    map.insert(QStringLiteral("deviceId"), subjectId);
    return map;
}

bool operator<(const Event &l, const Event &r)
{
    // Compares instants: 10:00Z and 13:00+03:00 are equal, so neither is less.
    return l.time < r.time;
}

} // namespace Journal
