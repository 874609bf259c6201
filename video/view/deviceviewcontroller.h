#ifndef DEVICEVIEWCONTROLLER_H
#define DEVICEVIEWCONTROLLER_H

#include "devicetypeviewcontroller.h"

#include "video/core/device.h"
#include "video/core/mediaserver.h"
#include "video/core/video_global.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// The live devices of all servers for QML ("ViewControllerDevice"): one entry
// per device, filtered lists of them, the user commands, and camera control,
// telemetry hold and release and user commands sent to the right server.
// The lists are rebuilt whenever a server has opened or closed.
class ZYNVIDEO_EXPORT DeviceViewController : public QObject
{
    Q_OBJECT
public:
    DeviceViewController();

    // Builds the lists from the servers' devices; called once after
    // construction.
    void init();

    QVariantMap createDeviceMap(DevicePtr device, int serverId) const;

    // The key of an entry in the lists: two servers may report the same
    // device id, and each keeps its own entry. Within a kind the entries
    // stay ordered by device id, then by server id.
    static QString entryKey(const QString &deviceId, int serverId);

    // Keys of a device entry, of a user-command entry and of the archive
    // player's entry of an archived source: QML reads all three alike.
    static const char *const keyId;
    static const char *const keyServerId;
    static const char *const keyType;
    static const char *const keyName;
    static const char *const keyComputer;
    static const char *const keySrcType;
    static const char *const keyChecked;
    static const char *const keyFav;
    static const char *const keyIsActive;
    static const char *const keyIsPtz;
    static const char *const keyPresets;
    static const char *const keyTraces;
    static const char *const keySectionTitle;
    static const char *const keyKey;
    static const char *const keyValue;
    static const char *const keyServer;

public slots:
    QVariantList devices(QString name = QString(), int view = 0);
    QVariant device(QString id, int serverId);
    QVariant device(QString id);
    QVariantList commands();
    bool executeCommand(QString id, int serverId);
    bool executeDeviceCommand(QString deviceId, int command, QVariant param = QVariant());
    bool hold(QString deviceId);
    bool release(QString deviceId);
    // The same operations on the device of one server: a device id that two
    // servers know names a different camera on each.
    bool executeDeviceCommand(QString deviceId, int command, QVariant param, int serverId);
    bool hold(QString deviceId, int serverId);
    bool release(QString deviceId, int serverId);
    bool isDeviceHeld(QString id, int serverId);
    bool isInTrace(QString id, int serverId);
    bool isHeldElsewhere(QString id, int serverId);
    // Why the last command on that server's device failed (user command,
    // camera control, hold, release): the server's reason, or the client's
    // own where nothing was sent. Read it when the failure is reported.
    QString lastFailure(QString id, int serverId);
    void ignoreSections(bool ignore);

    void slotServerUpdated(int id);
    void slotServerAdded(int id);

signals:
    void commandExecuted(QString id, bool ok);
    void deviceHeld(QString deviceId, bool ok);
    void deviceReleased(QString deviceId, bool ok);
    void deviceCommandExecuted(QString deviceId, int command, bool ok);
    void updated(int id);
    // The relays above with the server that answered, so that a result
    // reaches the button or panel of that server's device only.
    void serverCommandExecuted(int serverId, QString id, bool ok);
    void serverDeviceHeld(int serverId, QString deviceId, bool ok);
    void serverDeviceReleased(int serverId, QString deviceId, bool ok);
    void serverDeviceCommandExecuted(int serverId, QString deviceId, int command, bool ok);

private slots:
    void slotCommandExecuted(const QString &id, bool ok);
    void slotDeviceHeld(const QString &deviceId, bool ok);
    void slotDeviceReleased(const QString &deviceId, bool ok);
    void slotDeviceCommandExecuted(const QString &deviceId, int command, bool ok);

private:
    // The server of the device controller that sent the signal being handled.
    int senderServerId() const;
    // The relays of one server's device controller; Qt::UniqueConnection
    // keeps a server wired once even when it is announced after
    // construction already saw it.
    void connectServer(const MediaServerPtr &server);
    void setSection(QVariantMap &entry, const QString &computer, int serverId) const;

    bool m_ignoreSections = false;
    DeviceTypeViewController::DevicesViewMap m_devicesMap;
};

#endif // DEVICEVIEWCONTROLLER_H
