#include "traywarnings.h"

#include "core/common/biditext.h"

namespace {
const char *const kDatePattern = "hh:mm:ss dd MMMM yyyy";
} // namespace

void TrayWarnings::add(const Warning &warning)
{
    // The balloon that told of those before is gone by now.
    if (m_shown && m_shownUntil.hasExpired())
        clear();
    if (m_count == 0 || !(warning.time < m_newest.time))
        m_newest = warning;
    ++m_count;
    ++m_counts[warning.serverId];
    m_titles.insert(warning.serverId, warning.serverTitle);
}

void TrayWarnings::shown(int displayMs)
{
    m_shown = true;
    m_shownUntil.setRemainingTime(displayMs);
}

void TrayWarnings::clear()
{
    m_count = 0;
    m_counts.clear();
    m_titles.clear();
    m_newest = Warning();
    m_shown = false;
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
    if (m_count == 0)
        return QString();
    if (m_count == 1)
        return heading(m_newest, severalServers);
    QString title = tr("%n warnings", nullptr, m_count);
    if (!severalServers)
        return title;
    // By server, in the order the servers were made.
    QStringList parts;
    for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
        parts << BidiText::withoutControls(m_titles.value(it.key())) + QLatin1Char(' ') + QString::number(it.value());
    return title + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

QString TrayWarnings::text(bool severalServers) const
{
    if (m_count == 0)
        return QString();
    if (m_count == 1)
        return BidiText::withoutControls(m_newest.text);
    return tr("Newest: %1").arg(heading(m_newest, severalServers)) + QLatin1Char('\n')
           + BidiText::withoutControls(m_newest.text);
}
