#ifndef CONFIGVIEWCONTROLLER_H
#define CONFIGVIEWCONTROLLER_H

#include "video/core/video_global.h"

#include <QObject>
#include <QString>
#include <QVariant>

// QML's way into the settings store and its realms ("ViewControllerConfig",
// QML type "ViewParamType"). It holds no state: every call goes to the store.
class ZYNVIDEO_EXPORT ConfigViewController : public QObject
{
    Q_OBJECT
public:
    // The same numbers as the store's ConfigParam::Type; a fixed underlying type,
    // so an unknown number from QML is refused rather than undefined.
    enum ViewParamType : int {
        String = 0,
        Numeric = 1,
        ByteArray = 2
    };
    Q_ENUM(ViewParamType)

    explicit ConfigViewController(QObject *parent = nullptr);

public slots:
    void registerParam(ViewParamType type, QString key, QVariant defaultValue, QString title, QString description,
                       bool ignoreRealm = true);
    QVariant getValue(QString key, QString realm = QString());
    void setValue(QString key, QVariant value, QString realm = QString());
    void showDialog();
    QVariant fromBase64(QVariant value);
    QVariant toBase64(QVariant value);
    QVariant realms();
    QVariant currentRealm();
    QVariant createRealm(QString title);
    QVariant setRealm(QString title);
    QVariant renameCurrentRealm(QString title);
    QVariant getDirPath(QString title, QString startDir);
};

#endif // CONFIGVIEWCONTROLLER_H
