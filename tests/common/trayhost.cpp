#include "trayhost.h"

#include "x11windows.h"

#include <QDeadlineTimer>
#include <QTest>

namespace {

const char *const kTraySelection = "_NET_SYSTEM_TRAY_S0";

// Lets the event loop run until the tray selection has an owner or not.
bool waitForOwner(bool owned, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while ((X11Windows::selectionOwner(kTraySelection) != 0) != owned) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

} // namespace

TrayHost::~TrayHost()
{
    stop();
}

bool TrayHost::start(int timeoutMs)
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
    if (!waitForOwner(true, timeoutMs)) {
        m_errorString = QStringLiteral("trayer took no tray selection: ") + QString::fromLocal8Bit(m_process.readAll());
        stop(timeoutMs);
        return false;
    }
    return true;
}

void TrayHost::stop(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(timeoutMs);
    }
    waitForOwner(false, timeoutMs);
}
