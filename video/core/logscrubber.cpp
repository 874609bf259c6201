#include "logscrubber.h"

#include <QRegularExpression>

QString LogScrubber::scrub(const QString &text)
{
    static const QRegularExpression password(QStringLiteral("([?&]pw=)[^&#\\r\\n]*"));
    QString result = text;
    return result.replace(password, QStringLiteral("\\1***"));
}

QString LogScrubber::scrub(const QUrl &url)
{
    return scrub(url.toString());
}
