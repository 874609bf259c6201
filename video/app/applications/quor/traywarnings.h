#ifndef TRAYWARNINGS_H
#define TRAYWARNINGS_H

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QMap>
#include <QString>

// The journal warnings that the tray's balloon tells of. A tray shows one
// balloon at a time and a new one replaces the one before at once, so a
// balloon counts every warning since the last that the operator could no
// longer see: those of the balloons it replaces, until the balloon's display
// time has passed or the window is shown. One warning reads as itself;
// several give their number (per server once more than one is open) and the
// newest.
class TrayWarnings
{
    Q_DECLARE_TR_FUNCTIONS(TrayWarnings)
public:
    struct Warning
    {
        int serverId = -1;
        QString serverTitle;
        QString type;
        QDateTime time;
        QString text;
    };

    // Starts anew when the balloon shown last is gone by now.
    void add(const Warning &warning);
    // The balloon now shows them all, for displayMs.
    void shown(int displayMs);
    // The operator has the window before him.
    void clear();

    QString title(bool severalServers) const;
    QString text(bool severalServers) const;

private:
    static QString heading(const Warning &warning, bool severalServers);

    // Their number, by server id, and each server's title: a tray hidden for
    // hours keeps no more than that.
    int m_count = 0;
    QMap<int, int> m_counts;
    QMap<int, QString> m_titles;
    // The one that came last among those with the latest time.
    Warning m_newest;
    // Whether a balloon told of them, and until when it shows.
    bool m_shown = false;
    QDeadlineTimer m_shownUntil;
};

#endif // TRAYWARNINGS_H
