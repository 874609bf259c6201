#ifndef X11WINDOWS_H
#define X11WINDOWS_H

#include <QList>
#include <QRect>
#include <QtGlobal>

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
QRect geometry(quint32 window);

} // namespace X11Windows

#endif // X11WINDOWS_H
