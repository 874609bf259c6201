/*
 * Turns the main window's own show, hide, minimise and close events into a root property or a
 * signal, by filtering them before QQuickView handles them.
 */
#include "vorlanquickview.h"

#include <QEvent>
#include <QQuickItem>
#include <QWindowStateChangeEvent>

VorlanQuickView::VorlanQuickView()
    : QQuickView()
{
    installEventFilter(this);
}

bool VorlanQuickView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        setRootShown(true);
        return false;
    case QEvent::Hide:
        setRootShown(false);
        return false;
    case QEvent::WindowStateChange: {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // Only the step into minimised counts: normal to minimised emits, minimised to normal
        // passes through.
        if (!change->oldState().testFlag(Qt::WindowMinimized) && windowStates().testFlag(Qt::WindowMinimized)) {
            emit tryMinimize();
            return true;
        }
        return false;
    }
    case QEvent::Close:
        emit tryClose();
        // Consumed, so the window's default close handling does not run.
        return true;
    default:
        return QQuickView::eventFilter(watched, event);
    }
}

void VorlanQuickView::setRootShown(bool shown)
{
    // Without a loaded root the state is dropped, not kept for later.
    if (QQuickItem *root = rootObject())
        root->setProperty("isShow", shown);
}
