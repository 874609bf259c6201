#ifndef X11WINDOWS_H
#define X11WINDOWS_H

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QtGlobal>

class QProcess;

// Plays the window manager, or looks at what the window manager did, for a
// program shown on the test's X server (DISPLAY): finds its top-level
// windows, asks them to close as a click on a title bar's close button would,
// and reads their names, frames, stacking and state. Each call opens its own
// connection.
namespace X11Windows {

// The ICCCM WM_STATE of a window that a window manager manages.
enum WmState { Withdrawn = 0, Normal = 1, Iconic = 3 };

// Top-level windows whose _NET_WM_PID is pid, also inside the frames of a
// window manager; only mapped ones when viewable.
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
// In root coordinates, also for a window inside a window manager's frame.
QRect geometry(quint32 window);
// The window together with its window manager's frame (the root window's
// child that holds it), in root coordinates.
QRect frameGeometry(quint32 window);
// WM_NAME as the window set it.
QByteArray name(quint32 window);
// Withdrawn when the window manager does not manage the window.
WmState wmState(quint32 window);
// Whether upper (with its frame) lies above lower in the stacking order.
bool isAbove(quint32 upper, quint32 lower);
// The window that owns a selection, such as "_NET_SYSTEM_TRAY_S0" of a
// tray host or "WM_S0" of a window manager; 0 when none does.
quint32 selectionOwner(const char *selection);
// Whether window lies inside ancestor, as an icon docked in a tray lies
// inside the tray's panel; false when either is gone.
bool isInside(quint32 window, quint32 ancestor);
// For a failure message: where a window lies, whether it is viewable, and
// its parents up to the root; "gone" once it no longer exists.
QByteArray describe(quint32 window);
// What the screen shows in an area (the whole screen by default), as the
// operator sees it.
QImage grabScreen(const QRect &area = QRect());
// Whether the screen shows something in the area rather than the black of
// the empty screen: most of it lit (text may be dark).
bool showsSomething(const QRect &area);

} // namespace X11Windows

#endif // X11WINDOWS_H
