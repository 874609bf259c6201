#ifndef X11WINDOWS_H
#define X11WINDOWS_H

#include <QList>
#include <QRect>
#include <QtGlobal>

class QProcess;

// Plays the window manager for a program shown on the test's X server
// (DISPLAY): finds its top-level windows and asks them to close, as a click
// on a title bar's close button would. Each call opens its own connection.
namespace X11Windows {

// Top-level windows whose _NET_WM_PID is pid; only mapped ones when viewable.
QList<quint32> ofProcess(qint64 pid, bool viewableOnly = true);
// Polls ofProcess until it finds a window, letting the event loop run; 0 when
// none appeared in time.
quint32 waitForWindow(qint64 pid, int timeoutMs = 30000);
// Sends WM_DELETE_WINDOW through the WM_PROTOCOLS client message.
bool requestClose(quint32 window);
// Asks the window of process to close until process ends; a request that
// comes while the program still sets its window up can be lost, as it can
// for a user clicking at once. False when it did not end in time.
bool closeUntilFinished(QProcess *process, quint32 window, int timeoutMs = 30000);
QRect geometry(quint32 window);

} // namespace X11Windows

#endif // X11WINDOWS_H
