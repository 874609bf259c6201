#ifndef TRAYHOST_H
#define TRAYHOST_H

#include <QProcess>
#include <QRect>
#include <QString>

// A system tray on the test's X server: trayer, docked at the bottom right
// of the screen as a desktop's panel would be, holding the icons that
// programs put into the tray. The destructor stops it.
class TrayHost
{
public:
    // The tray's height: it lies in a strip this high along the bottom edge.
    static const int Height = 24;

    TrayHost() = default;
    ~TrayHost();

    // How start() returns.
    enum Start {
        // As a desktop's tray that was up before the program: this program
        // has read the tray's announcement too.
        Announced,
        // As a tray that came up just before the program looked: the tray
        // serves the screen, but this program has not yet read its
        // announcement (start() runs no events meanwhile).
        Unannounced
    };

    // Returns once the tray serves the screen: it owns its tray selection,
    // and its panel lies along the bottom edge of the screen.
    bool start(int timeoutMs = 30000, Start how = Announced);
    // Returns once the tray is gone from the screen.
    void stop(int timeoutMs = 30000);

    // The window ids of a tray started again.
    enum Ids {
        // As they come: the X server gives the new tray the ids of the old
        // one when no other program connected meanwhile.
        IdsAsTheyCome,
        // Other programs connected meanwhile: the new tray's windows have
        // other ids.
        OtherIds
    };
    // Stops the tray and starts it again, as a desktop's tray that restarts
    // while this program is busy: this program reads of the old tray's going
    // only afterwards (no events run meanwhile).
    bool restart(int timeoutMs = 30000, Ids ids = IdsAsTheyCome);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // Where the tray's panel is on the screen; null while it shows none.
    QRect geometry() const;
    // Whether a window lies inside the tray's panel, as a docked icon does.
    bool holds(quint32 window) const;
    QString errorString() const { return m_errorString; }

private:
    Q_DISABLE_COPY(TrayHost)

    void stop(int timeoutMs, bool runEvents);

    QProcess m_process;
    QString m_errorString;
};

#endif // TRAYHOST_H
