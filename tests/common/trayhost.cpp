#include "trayhost.h"

#include "x11windows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>

namespace {

const char *const kTraySelection = "_NET_SYSTEM_TRAY_S0";

// Waits until the condition holds, letting the event loop run or not.
template<typename Condition>
bool waitFor(Condition holds, int timeoutMs, bool runEvents = true)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!holds()) {
        if (deadline.hasExpired())
            return false;
        if (runEvents)
            QTest::qWait(100);
        else
            QThread::msleep(20);
    }
    return true;
}

bool waitForOwner(bool owned, int timeoutMs, bool runEvents = true)
{
    return waitFor([owned] { return (X11Windows::selectionOwner(kTraySelection) != 0) == owned; }, timeoutMs,
                   runEvents);
}

// A tray announces itself to every program on the screen when it takes the
// selection; a program whose icon docked before it read that announcement
// makes its icon anew and docks it again. The X server sends a connection's
// events and replies in order: after a round trip on this program's own
// connection (a one-pixel grab of the screen) the announcement has arrived,
// and the event loop handles it.
void readAnnouncement()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0, 0, 0, 1, 1);
    QCoreApplication::processEvents();
}

} // namespace

TrayHost::~TrayHost()
{
    stop();
}

bool TrayHost::start(int timeoutMs, Start how)
{
    m_errorString.clear();
    if (X11Windows::selectionOwner(kTraySelection)) {
        m_errorString = QStringLiteral("another tray serves the screen already");
        return false;
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start("trayer", { "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", QString::number(Height),
                                "--SetDockType", "true", "--SetPartialStrut", "true", "--transparent", "false" });
    if (!m_process.waitForStarted(timeoutMs)) {
        m_errorString = QStringLiteral("trayer did not start: ") + m_process.errorString();
        return false;
    }
    if (!waitForOwner(true, timeoutMs, how == Announced)) {
        m_errorString = QStringLiteral("trayer took no tray selection: ") + QString::fromLocal8Bit(m_process.readAll());
        stop(timeoutMs);
        return false;
    }
    // The panel is mapped in the middle of the screen and moved to its edge
    // afterwards: icons are looked for at the edge.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (!waitFor([this, screen] { return geometry().bottom() == screen.bottom() && geometry().height() == Height; },
                 timeoutMs, how == Announced)) {
        m_errorString = QStringLiteral("trayer's panel is not at the bottom of the screen: %1,%2 %3x%4")
                            .arg(geometry().x()).arg(geometry().y()).arg(geometry().width()).arg(geometry().height());
        stop(timeoutMs);
        return false;
    }
    if (how == Announced)
        readAnnouncement();
    return true;
}

QRect TrayHost::geometry() const
{
    if (m_process.state() == QProcess::NotRunning)
        return QRect();
    const QList<quint32> windows = X11Windows::ofProcess(m_process.processId());
    return windows.isEmpty() ? QRect() : X11Windows::geometry(windows.first());
}

bool TrayHost::holds(quint32 window) const
{
    if (m_process.state() == QProcess::NotRunning)
        return false;
    const QList<quint32> windows = X11Windows::ofProcess(m_process.processId(), false);
    return std::any_of(windows.begin(), windows.end(),
                       [window](quint32 tray) { return X11Windows::isInside(window, tray); });
}

void TrayHost::stop(int timeoutMs)
{
    stop(timeoutMs, true);
}

void TrayHost::stop(int timeoutMs, bool runEvents)
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
    }
    waitForOwner(false, timeoutMs, runEvents);
}

bool TrayHost::restart(int timeoutMs, Ids ids)
{
    stop(timeoutMs, false);
    // The server gives a new client the lowest free slot and the ids that
    // go with it: clients that connect first take the old tray's.
    QList<xcb_connection_t *> others;
    for (int i = 0; ids == OtherIds && i < 4; ++i)
        others << xcb_connect(nullptr, nullptr);
    const bool started = start(timeoutMs, Unannounced);
    for (xcb_connection_t *other : others)
        xcb_disconnect(other);
    return started;
}
