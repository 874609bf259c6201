#ifndef DEVICETYPEVIEWCONTROLLER_H
#define DEVICETYPEVIEWCONTROLLER_H

#include "video/core/video_global.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

// Carries the device kinds and camera directions to QML as enumerations
// (registered as the QML type "DeviceTypeView"); it holds no state.
class ZYNVIDEO_EXPORT DeviceTypeViewController : public QObject
{
    Q_OBJECT
public:
    // The same numbers as DeviceType; QML combines them as bits.
    enum View : int {
        ViewCamera = 1,
        ViewMicrophone = 2,
        ViewUserCommand = 4,
        ViewComputer = 8
    };
    Q_ENUM(View)

    // Each direction is sent as the PtzDirectionsType one higher.
    enum PtzDirection : int {
        Left = 0,
        LeftStop = 1,
        Right = 2,
        RightStop = 3,
        Up = 4,
        UpStop = 5,
        Bottom = 6,
        BottomStop = 7,
        ZoomIn = 8,
        ZoomInStop = 9,
        ZoomOut = 10,
        ZoomOutStop = 11,
        Preset = 12,
        Trace = 13,
        StopTrace = 14
    };
    Q_ENUM(PtzDirection)

    // Device kind -> device (or archived source) id -> its QML entry.
    typedef QMap<View, QMap<QString, QVariant>> DevicesViewMap;

    explicit DeviceTypeViewController(QObject *parent = nullptr);
};

#endif // DEVICETYPEVIEWCONTROLLER_H
