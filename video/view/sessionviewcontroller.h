#ifndef SESSIONVIEWCONTROLLER_H
#define SESSIONVIEWCONTROLLER_H

#include "video/core/video_global.h"

#include <QObject>
#include <QString>

// Lets a QML login form open the global login session
// ("ViewControllerSession").
class ZYNVIDEO_EXPORT SessionViewController : public QObject
{
    Q_OBJECT
public:
    explicit SessionViewController(QObject *parent = nullptr);

public slots:
    void open(QString login, QString password);
};

#endif // SESSIONVIEWCONTROLLER_H
