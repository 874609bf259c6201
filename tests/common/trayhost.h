#ifndef TRAYHOST_H
#define TRAYHOST_H

#include <QProcess>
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

    // Returns once the tray serves the screen (owns its tray selection).
    bool start(int timeoutMs = 30000);
    // Returns once the tray is gone from the screen.
    void stop(int timeoutMs = 30000);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    QString errorString() const { return m_errorString; }

private:
    Q_DISABLE_COPY(TrayHost)

    QProcess m_process;
    QString m_errorString;
};

#endif // TRAYHOST_H
