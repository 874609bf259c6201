#ifndef DEVICE_H
#define DEVICE_H

#include "video_global.h"
#include "typedefs_global.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>

class DeviceController;

// One device of a media server as its device list gave it. Only
// DeviceController fills a record, and never changes it afterwards.
class ZYNVIDEO_EXPORT Device
{
public:
    struct Preset
    {
        int key = 0;
        QString value;
    };
    struct Trace
    {
        int key = 0;
        QString value;
    };
    typedef QList<Preset> PresetsList;
    typedef QList<Trace> TracesList;

    explicit Device(const QString &id);

    QString id() const { return m_id; }
    QString name() const { return m_name; }
    QString computer() const { return m_computer; }
    // 0 when the server named a kind this client does not know.
    DeviceType type() const { return m_type; }
    TracesList traces() const { return m_traces; }
    PresetsList presets() const { return m_presets; }
    bool isPtz() const { return m_isPtz; }

private:
    friend class DeviceController;

    QString m_computer;
    QString m_id;
    QString m_name;
    DeviceType m_type = DeviceType(0);
    bool m_isPtz = false;
    TracesList m_traces;
    PresetsList m_presets;
};

typedef QSharedPointer<Device> DevicePtr;
typedef QList<DevicePtr> DeviceList;
typedef QMap<QString, DevicePtr> DeviceMap;
typedef QMap<DeviceType, DeviceList> DeviceTypeMap;

#endif // DEVICE_H
