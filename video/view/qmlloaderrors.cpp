#include "qmlloaderrors.h"

#include <QDebug>
#include <QQmlError>
#include <QQuickView>

void logQmlLoadErrors(QQuickView *view)
{
    QObject::connect(view, &QQuickView::statusChanged, view, [view](QQuickView::Status status) {
        if (status != QQuickView::Error)
            return;
        for (const QQmlError &error : view->errors())
            qWarning().noquote() << "QML ERROR" << error.toString();
    });
}
