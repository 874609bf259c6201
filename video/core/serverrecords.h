#ifndef SERVERRECORDS_H
#define SERVERRECORDS_H

#include "video_global.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The two stored lists of the server registry: the server records
// ("Common.Servers.Data") and the uuids of the open servers
// ("Common.Servers.Active"). Both are JSON arrays written as Qt's indented
// JSON text; reading them is kept apart from the registry so that a broken
// file can be told from an empty list.
class ZYNVIDEO_EXPORT ServerRecords
{
public:
    // Parses a stored list. Anything that is not a JSON array gives an empty
    // list, ok false and the reason in errorString.
    static QJsonArray parseList(const QByteArray &text, bool *ok = nullptr,
                                QString *errorString = nullptr);
    static QByteArray writeList(const QJsonArray &list);

    // A record with every key of the stored form: missing keys read as empty
    // strings, a missing "port" as 0; an element that is not an object reads
    // as a record without keys.
    static QVariantMap recordFromJson(const QJsonValue &value);
    static int indexOf(const QJsonArray &records, const QString &uuid);
    static QVariantMap findRecord(const QJsonArray &records, const QString &uuid,
                                  bool *found = nullptr);

    // The active list: an entry that is not a string counts as its text form.
    static QStringList parseUuidList(const QByteArray &text, bool *ok = nullptr,
                                     QString *errorString = nullptr);
    static QByteArray writeUuidList(const QStringList &uuids);

    static QString newUuid();
};

#endif // SERVERRECORDS_H
