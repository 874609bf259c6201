#include "traywarnings.h"

#include "core/common/biditext.h"

#include <QMap>

namespace {
const char *const kDatePattern = "hh:mm:ss dd MMMM yyyy";
} // namespace

void TrayWarnings::add(const Warning &warning)
{
    // The balloon that told of those before is gone by now.
    if (m_shown && m_shownUntil.hasExpired())
        clear();
    m_warnings << warning;
}

void TrayWarnings::shown(int displayMs)
{
    m_shown = true;
    m_shownUntil.setRemainingTime(displayMs);
}

void TrayWarnings::clear()
{
    m_warnings.clear();
    m_shown = false;
}

const TrayWarnings::Warning &TrayWarnings::newest() const
{
    int found = 0;
    for (int i = 1; i < m_warnings.size(); ++i) {
        if (!(m_warnings.at(i).time < m_warnings.at(found).time))
            found = i;
    }
    return m_warnings.at(found);
}

// "Warning 10:20:30 18 December 2026", with the server's title in front once
// more than one server is open. The names the server gave are shown without
// their bidirectional controls: the balloon puts them next to each other and
// to the time.
QString TrayWarnings::heading(const Warning &warning, bool severalServers)
{
    QString heading = BidiText::withoutControls(warning.type) + QLatin1Char(' ')
                      + warning.time.toString(QLatin1String(kDatePattern));
    if (severalServers && !warning.serverTitle.isEmpty())
        heading = BidiText::withoutControls(warning.serverTitle) + QStringLiteral(" · ") + heading;
    return heading;
}

QString TrayWarnings::title(bool severalServers) const
{
    if (m_warnings.isEmpty())
        return QString();
    if (m_warnings.size() == 1)
        return heading(m_warnings.first(), severalServers);
    QString title = tr("%n warnings", nullptr, m_warnings.size());
    if (!severalServers)
        return title;
    // By server, in the order the servers were made.
    QMap<int, int> counts;
    QMap<int, QString> titles;
    for (const Warning &warning : m_warnings) {
        ++counts[warning.serverId];
        titles.insert(warning.serverId, BidiText::withoutControls(warning.serverTitle));
    }
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts << titles.value(it.key()) + QLatin1Char(' ') + QString::number(it.value());
    return title + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

QString TrayWarnings::text(bool severalServers) const
{
    if (m_warnings.isEmpty())
        return QString();
    if (m_warnings.size() == 1)
        return BidiText::withoutControls(m_warnings.first().text);
    const Warning &last = newest();
    return tr("Newest: %1").arg(heading(last, severalServers)) + QLatin1Char('\n')
           + BidiText::withoutControls(last.text);
}
