#ifndef APPLICATION_H
#define APPLICATION_H

#include "video/core/video_global.h"

#include <QObject>
#include <QString>

// The user-interface shell behind which the application controller runs the
// program: the QML shell, or the widget shell beside it.
class ZYNVIDEO_EXPORT Application : public QObject
{
    Q_OBJECT
public:
    explicit Application(QObject *parent = nullptr);

public slots:
    virtual void create() = 0;
    virtual void init() = 0;
    virtual void destroy() = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void reset(QString reason) = 0;
    virtual void save();

signals:
    void restart();
    void logout();
    void exit();
    // Everything that destroy() released is gone; not QObject::destroyed(QObject*).
    void destroyed();
};

#endif // APPLICATION_H
