#ifndef VORLANQUICKVIEW_H
#define VORLANQUICKVIEW_H

#include "video/core/video_global.h"

#include <QQuickView>

// The main Qt Quick window. It decides nothing about closing or minimising:
// a close request becomes tryClose() and minimising becomes tryMinimize(),
// and the shell decides. It tells the root object whether it is shown.
class ZYNVIDEO_EXPORT VorlanQuickView : public QQuickView
{
    Q_OBJECT
public:
    VorlanQuickView();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void tryClose();
    void tryMinimize();

private:
    void setRootShown(bool shown);
};

#endif // VORLANQUICKVIEW_H
