#include "serverrecords.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QUuid>

namespace {

const char *const recordKeys[] = {"address", "client", "pw", "title", "url", "user", "uuid"};

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
    case QJsonValue::Bool:
        return value.toVariant().toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QString();
    }
}

} // namespace

QJsonArray ServerRecords::parseList(const QByteArray &text, bool *ok, QString *errorString)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    QString reason;
    if (error.error != QJsonParseError::NoError)
        reason = QStringLiteral("%1 at offset %2").arg(error.errorString(), QString::number(error.offset));
    else if (!document.isArray())
        reason = QStringLiteral("not a JSON array");
    if (ok)
        *ok = reason.isEmpty();
    if (errorString)
        *errorString = reason;
    return reason.isEmpty() ? document.array() : QJsonArray();
}

QByteArray ServerRecords::writeList(const QJsonArray &list)
{
    return QJsonDocument(list).toJson(QJsonDocument::Indented);
}

QVariantMap ServerRecords::recordFromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    QVariantMap record;
    for (const char *key : recordKeys)
        record.insert(QLatin1String(key), valueText(object.value(QLatin1String(key))));
    record.insert(QStringLiteral("port"), object.value(QStringLiteral("port")).toVariant().toInt());
    return record;
}

int ServerRecords::indexOf(const QJsonArray &records, const QString &uuid)
{
    for (int i = 0; i < records.size(); ++i) {
        if (valueText(records.at(i).toObject().value(QStringLiteral("uuid"))) == uuid)
            return i;
    }
    return -1;
}

QVariantMap ServerRecords::findRecord(const QJsonArray &records, const QString &uuid, bool *found)
{
    const int index = indexOf(records, uuid);
    if (found)
        *found = index >= 0;
    return index >= 0 ? recordFromJson(records.at(index)) : QVariantMap();
}

QStringList ServerRecords::parseUuidList(const QByteArray &text, bool *ok, QString *errorString)
{
    QStringList uuids;
    for (const QJsonValue &value : parseList(text, ok, errorString))
        uuids.append(valueText(value));
    return uuids;
}

QByteArray ServerRecords::writeUuidList(const QStringList &uuids)
{
    return writeList(QJsonArray::fromStringList(uuids));
}

QString ServerRecords::newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces);
}
