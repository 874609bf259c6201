#ifndef DEVICECONTROLLER_H
#define DEVICECONTROLLER_H

#include "video_global.h"
#include "abstractcontroller.h"
#include "device.h"
#include "typedefs_global.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// A media server's devices and user commands, and the one place that sends
// device operations to it: user commands, camera control and telemetry
// hold/release. First step of the server's init chain.
class ZYNVIDEO_EXPORT DeviceController : public AbstractController
{
    Q_OBJECT
public:
    explicit DeviceController(int serverId);

    void init() override;
    void clear() override;

    // Cameras, microphones, computers, user commands, each in arrival
    // order; 0 means every kind.
    DeviceList devices(Devices types) const;
    DeviceMap deviceMap() const { return m_deviceMap; }

    bool executeCommand(const QString &id);
    bool executeDeviceCommand(const QString &id, PtzDirectionsType command, const QVariant &param = QVariant());
    bool hold(const QString &id);
    bool release(const QString &id);
    bool isDeviceHeld(const QString &id) const { return m_heldDevices.contains(id); }
    bool isInTrace(const QString &id) const { return m_traces.contains(id); }
    // Whether a camera-control answer for the camera was a conflict (HTTP
    // 409) since its last accepted command: another operator holds its
    // telemetry. Every new session forgets it.
    bool isHeldElsewhere(const QString &id) const { return m_heldElsewhere.contains(id); }
    // Why the last user command or camera-control command (hold and release
    // too) on the device failed, for the operator: the server's own reason,
    // or the client's where it sent nothing or had no answer. Read it on the
    // failed signal; empty after an accepted command and in a new session.
    QString lastFailure(const QString &id) const { return m_lastFailures.value(id); }

    // The devices of one list reply, in reply order.
    static DeviceList parseDeviceList(const QVariant &reply);
    // The kind words of a set, in the order camera, microphone,
    // user_command, computer.
    static QStringList compileDevices(Devices types);
    // The word of a camera-control operation; empty for one without.
    static QString commandWord(PtzDirectionsType command);

signals:
    void commandExecuted(const QString &id, bool ok);
    void deviceCommandExecuted(const QString &id, int command, bool ok);
    void deviceHeld(const QString &deviceId, bool ok);
    void deviceReleased(const QString &deviceId, bool ok);

private slots:
    void slotApiFinished(int taskId, bool ok);

private:
    struct PtzResult
    {
        QString camera;
        PtzDirectionsType command = PtzDirectionNo;
    };
    // How a trace mark looked before a command changed it, so that a failed
    // command can put it back.
    struct TraceChange
    {
        QString camera;
        bool wasInTrace = false;
    };

    // Takes what the facade kept for a failed list request, logs it and
    // gives the reason for the operator.
    QString takeFailure(int taskId, const char *what);
    // The reason for the operator: the server's or the client's own, or that
    // none was given.
    static QString failureReason(const QString &error, const QByteArray &body);
    int pullDevicesPrivate(Devices types);
    int pullCommands();
    void parseDevices(const QVariant &reply);
    int executeDeviceCommandPrivate(const QString &id, PtzDirectionsType command, const QVariant &param);
    bool isPtzDevice(const QString &id) const;
    bool sendTelemetry(const QString &id, PtzDirectionsType command, QMap<int, QString> *pending);
    void undoTraceChange(int taskId, bool ok);
    // Takes what the facade keeps for a command's answer, notes why a
    // failed one failed, and gives its HTTP status (0 when none came).
    int takeCommandAnswer(int taskId, const QString &id, bool ok);
    // The same for a camera-control answer, noting a conflict with another
    // operator.
    void takeCameraAnswer(int taskId, const QString &camera, bool ok);

    int m_getInitDeivcesReq = -1;
    int m_getInitCommandsReq = -1;
    QMap<int, QString> m_sendedCommands;
    QMap<int, PtzResult> m_ptzResultMap;
    QMap<int, QString> m_holdPtzMap;
    QMap<int, QString> m_releasePtzMap;
    QMap<int, TraceChange> m_traceChanges;
    QStringList m_heldDevices;
    QSet<QString> m_heldElsewhere;
    QHash<QString, QString> m_lastFailures;
    QMap<QString, bool> m_traces;
    DeviceTypeMap m_deviceTypeMap;
    DeviceList m_devices;
    DeviceMap m_deviceMap;
};

#endif // DEVICECONTROLLER_H
