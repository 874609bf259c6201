#include "logtext.h"

#include "biditext.h"

namespace {
QString quoted(const QString &head, bool cut)
{
    return QLatin1Char('"') + LogText::escaped(head) + QLatin1Char('"') + (cut ? QStringLiteral("...") : QString());
}
} // namespace

QString LogText::preview(const QByteArray &text)
{
    // Only the head is decoded: the rest is never needed.
    const int decoded = previewLength * 4;
    const QString start = QString::fromUtf8(text.left(decoded));
    const bool cut = text.size() > decoded || start.size() > previewLength;
    return QStringLiteral("(%1 bytes) ").arg(text.size()) + quoted(start.left(previewLength), cut);
}

QString LogText::preview(const QString &text)
{
    const QString head = text.left(previewLength);
    return QStringLiteral("(%1 characters) ").arg(text.size()) + quoted(head, text.size() > head.size());
}

QString LogText::escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (c == QLatin1Char('\\'))
            result += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            result += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            result += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            result += QLatin1String("\\t");
        else if (code < 0x20 || (code >= 0x7f && code < 0xa0) || code == 0x2028 || code == 0x2029
                 || BidiText::isControl(c))
            result += QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}
