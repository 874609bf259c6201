#include "playbackreply.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include "core/common/logtext.h"

#include <algorithm>

PlaybackRecordPtr PlaybackReply::record(const QVariantMap &element)
{
    PlaybackRecordPtr record(new PlaybackRecord());
    record->m_id = element.value(QStringLiteral("ID")).toString();
    record->m_name = element.value(QStringLiteral("Name")).toString();
    record->m_computer = element.value(QStringLiteral("Computer")).toString();
    record->m_source = element.value(QStringLiteral("Source")).toString();
    record->m_stream = element.value(QStringLiteral("Stream")).toString();
    const QString type = element.value(QStringLiteral("Type")).toString();
    if (type == QLatin1String("Video"))
        record->m_type = DeviceTypeCamera;
    else if (type == QLatin1String("Audio"))
        record->m_type = DeviceTypeMicrophone;
    return record;
}

QBitArray PlaybackReply::bitmap(const QString &base64, bool *readable)
{
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (readable)
        *readable = bool(decoded);
    if (!decoded) {
        qWarning() << "recording bitmap is not Base64 text, ignored";
        return QBitArray();
    }
    const QByteArray &bytes = decoded.decoded;
    return QBitArray::fromBits(bytes.constData(), qsizetype(bytes.size()) * 8);
}

PlaybackRecord::FragmentList PlaybackReply::fragments(const QVariant &reply)
{
    PlaybackRecord::FragmentList list;
    const QVariantList elements = reply.toList();
    for (const QVariant &element : elements) {
        const QVariantMap map = element.toMap();
        PlaybackRecord::Fragment fragment;
        fragment.begin = QDateTime::fromString(map.value(QStringLiteral("Begin")).toString(), Qt::ISODate);
        fragment.end = QDateTime::fromString(map.value(QStringLiteral("End")).toString(), Qt::ISODate);
        fragment.color = map.value(QStringLiteral("Color")).toInt();
        fragment.type = map.value(QStringLiteral("Type")).toString();
        list.append(fragment);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const PlaybackRecord::Fragment &l, const PlaybackRecord::Fragment &r) {
                         return l.begin > r.begin;
                     });
    return list;
}

void PlaybackReply::addDays(const QVariant &reply, QList<QDate> *days)
{
    const QVariantList elements = reply.toList();
    for (const QVariant &element : elements) {
        const QDateTime time = QDateTime::fromString(element.toString(), Qt::ISODate);
        if (time.isValid() && !days->contains(time.date()))
            days->append(time.date());
    }
}

namespace {

// A raw reply parsed as one JSON value; false when it is not JSON. Qt reads
// only objects and arrays as documents, so the value is wrapped in one.
bool jsonValue(const QByteArray &body, QJsonValue *value)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return false;
    *value = document.array().first();
    return true;
}

} // namespace

bool PlaybackReply::rawText(const QVariant &result, QString *text)
{
    text->clear();
    const QByteArray body = result.toByteArray();
    if (body.trimmed().isEmpty() || isErrorReply(body))
        return false;
    QJsonValue value;
    if (!jsonValue(body, &value) || !value.isString()) {
        qWarning().noquote() << "archive reply is not a JSON string:" << LogText::preview(body);
        return false;
    }
    *text = value.toString();
    return !text->isEmpty();
}

bool PlaybackReply::deletionConfirmed(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return true;
    if (isErrorReply(body))
        return false;
    QJsonValue value;
    if (jsonValue(body, &value))
        return true;
    qWarning().noquote() << "archive deletion reply is not JSON:" << LogText::preview(body);
    return false;
}

bool PlaybackReply::lookupAnswered(const QByteArray &body)
{
    QJsonValue value;
    return body.trimmed().isEmpty() || (jsonValue(body, &value) && value.isString());
}

bool PlaybackReply::isErrorReply(const QByteArray &body)
{
    QJsonValue value;
    if (!body.trimmed().startsWith('{') || !jsonValue(body, &value))
        return false;
    const QJsonObject object = value.toObject();
    if (!object.contains(QStringLiteral("error")))
        return false;
    qWarning().noquote() << "server answered with an error:"
                         << LogText::preview(object.value(QStringLiteral("error")).toVariant().toString());
    return true;
}

QString PlaybackReply::chopQuotes(const QString &source)
{
    QString text = source.trimmed();
    if (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('"')))
        text.chop(1);
    return text;
}
