#include "encoder.h"

#include <QTextCodec>
#include <QUrl>

namespace {
QString escaped(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
} // namespace

QByteArray Encoder::encode(const QVariant &data)
{
    if (data.type() != QVariant::Map)
        return data.toByteArray();

    QString result;
    const QVariantMap map = data.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parseChild(result, escaped(it.key()), it.value());
    result.chop(1);
    return QTextCodec::codecForName("UTF-8")->fromUnicode(result);
}

void Encoder::parseChild(QString &result, const QString &foreignKey, const QVariant &child)
{
    if (child.type() == QVariant::Map) {
        const QVariantMap map = child.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parseChild(result, foreignKey + QLatin1Char('[') + escaped(it.key()) + QLatin1Char(']'), it.value());
        return;
    }
    if (child.type() == QVariant::List) {
        const QString key = foreignKey + QLatin1String("[]");
        const QVariantList list = child.toList();
        for (const QVariant &element : list)
            parseChild(result, key, element);
        return;
    }
    result += foreignKey + QLatin1Char('=') + escaped(child.toString()) + QLatin1Char('&');
}
