#include "namwrapper.h"

#include <QRegularExpression>
#include <QUrlQuery>

NAMWrapper *NAMWrapper::m_wrapper = nullptr;

namespace {
const QString secretKey = QStringLiteral("pw");
const QString mask = QStringLiteral("***");
} // namespace

NAMWrapper::NAMWrapper()
{
}

QString NAMWrapper::scrubbed(const QUrl &url)
{
    if (!url.hasQuery())
        return url.toString();
    QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyEncoded);
    bool found = false;
    for (const auto &item : items)
        found = found || item.first.compare(secretKey, Qt::CaseInsensitive) == 0;
    if (!found)
        return url.toString();
    QUrlQuery clean;
    for (const auto &item : items) {
        const bool secret = item.first.compare(secretKey, Qt::CaseInsensitive) == 0;
        clean.addQueryItem(item.first, secret ? mask : item.second);
    }
    QUrl copy(url);
    copy.setQuery(clean);
    return copy.toString();
}

QString NAMWrapper::scrubbed(const QString &text)
{
    // The value ends at the next item or fragment; a blank ends it too, as a
    // decoded URL is usually followed by more words in an error text.
    static const QRegularExpression secret(QStringLiteral("([?&;]pw=)[^&#\\s]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString result = text;
    return result.replace(secret, QStringLiteral("\\1") + mask);
}

QString NAMWrapper::scrubbed(const QString &text, const QUrl &url)
{
    QString result = text;
    const QString clean = scrubbed(url);
    const QString forms[] = {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString()};
    for (const QString &form : forms) {
        if (!form.isEmpty())
            result.replace(form, clean);
    }
    return scrubbed(result);
}
