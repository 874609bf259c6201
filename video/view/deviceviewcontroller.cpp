#include "deviceviewcontroller.h"

#include "serverorder.h"

#include "video/core/devicecontroller.h"
#include "video/core/videoapplication.h"

const char *const DeviceViewController::keyId = "id";
const char *const DeviceViewController::keyServerId = "serverId";
const char *const DeviceViewController::keyType = "type";
const char *const DeviceViewController::keyName = "name";
const char *const DeviceViewController::keyComputer = "computer";
const char *const DeviceViewController::keySrcType = "srcType";
const char *const DeviceViewController::keyChecked = "checked";
const char *const DeviceViewController::keyFav = "fav";
const char *const DeviceViewController::keyIsActive = "isActive";
const char *const DeviceViewController::keyIsPtz = "isPtz";
const char *const DeviceViewController::keyPresets = "presets";
const char *const DeviceViewController::keyTraces = "traces";
const char *const DeviceViewController::keySectionTitle = "sectionTitle";
const char *const DeviceViewController::keyKey = "key";
const char *const DeviceViewController::keyValue = "value";
const char *const DeviceViewController::keyServer = "server";

namespace {

QString typeWord(DeviceType type)
{
    switch (type) {
    case DeviceTypeCamera:
        return QStringLiteral("camera");
    case DeviceTypeMicrophone:
        return QStringLiteral("microphone");
    case DeviceTypeUserCommand:
        return QStringLiteral("user_command");
    case DeviceTypeComputer:
        return QStringLiteral("computer");
    }
    return QString();
}

bool isViewKind(DeviceType type)
{
    return !typeWord(type).isEmpty();
}

// Presets and traces share one shape: a key and a text.
template<typename Item>
QVariantList keyValueList(const QList<Item> &items)
{
    QVariantList list;
    for (const Item &item : items) {
        list.append(QVariantMap{{QLatin1String(DeviceViewController::keyKey), item.key},
                                {QLatin1String(DeviceViewController::keyValue), item.value}});
    }
    return list;
}

DeviceController *deviceController(int serverId)
{
    const MediaServerPtr server = VideoApplication::instance()->server(serverId);
    return server ? server->deviceController() : nullptr;
}

bool hasComputer(DeviceController *controller, const QString &computer)
{
    const DeviceList computers = controller->devices(DeviceTypeComputer);
    for (const DevicePtr &candidate : computers) {
        if (candidate->id() == computer)
            return true;
    }
    return false;
}

// Each direction is the camera operation one higher; anything else is none.
PtzDirectionsType cameraOperation(int command)
{
    const bool known = command >= DeviceTypeViewController::Left && command <= DeviceTypeViewController::StopTrace;
    return known ? static_cast<PtzDirectionsType>(command + 1) : PtzDirectionNo;
}

// The order in which devices() lists the kinds.
const DeviceTypeViewController::View listOrder[] = {
    DeviceTypeViewController::ViewCamera, DeviceTypeViewController::ViewMicrophone,
    DeviceTypeViewController::ViewComputer, DeviceTypeViewController::ViewUserCommand};

bool viewIncludes(int view, DeviceTypeViewController::View kind)
{
    // 0 stands for cameras and microphones.
    if (view == 0)
        return kind == DeviceTypeViewController::ViewCamera || kind == DeviceTypeViewController::ViewMicrophone;
    return view & kind;
}

} // namespace

DeviceViewController::DeviceViewController()
{
    VideoApplication *app = VideoApplication::instance();
    connect(app, &VideoApplication::serverOpenned, this, &DeviceViewController::slotServerUpdated,
            Qt::QueuedConnection);
    connect(app, &VideoApplication::serverClosed, this, &DeviceViewController::slotServerUpdated,
            Qt::QueuedConnection);
    connect(app, &VideoApplication::serverAdded, this, &DeviceViewController::slotServerAdded,
            Qt::QueuedConnection);
    const MediaServerList servers = app->servers();
    for (const MediaServerPtr &server : servers)
        connectServer(server);
}

void DeviceViewController::connectServer(const MediaServerPtr &server)
{
    DeviceController *controller = server->deviceController();
    connect(controller, &DeviceController::commandExecuted, this, &DeviceViewController::commandExecuted,
            Qt::UniqueConnection);
    connect(controller, &DeviceController::deviceHeld, this, &DeviceViewController::deviceHeld,
            Qt::UniqueConnection);
    connect(controller, &DeviceController::deviceReleased, this, &DeviceViewController::deviceReleased,
            Qt::UniqueConnection);
    connect(controller, &DeviceController::deviceCommandExecuted, this,
            &DeviceViewController::deviceCommandExecuted, Qt::UniqueConnection);
    connect(controller, &DeviceController::commandExecuted, this, &DeviceViewController::slotCommandExecuted,
            Qt::UniqueConnection);
    connect(controller, &DeviceController::deviceHeld, this, &DeviceViewController::slotDeviceHeld,
            Qt::UniqueConnection);
    connect(controller, &DeviceController::deviceReleased, this, &DeviceViewController::slotDeviceReleased,
            Qt::UniqueConnection);
    connect(controller, &DeviceController::deviceCommandExecuted, this,
            &DeviceViewController::slotDeviceCommandExecuted, Qt::UniqueConnection);
}

int DeviceViewController::senderServerId() const
{
    const auto *controller = qobject_cast<const DeviceController *>(sender());
    return controller ? controller->serverId() : -1;
}

void DeviceViewController::slotCommandExecuted(const QString &id, bool ok)
{
    emit serverCommandExecuted(senderServerId(), id, ok);
}

void DeviceViewController::slotDeviceHeld(const QString &deviceId, bool ok)
{
    emit serverDeviceHeld(senderServerId(), deviceId, ok);
}

void DeviceViewController::slotDeviceReleased(const QString &deviceId, bool ok)
{
    emit serverDeviceReleased(senderServerId(), deviceId, ok);
}

void DeviceViewController::slotDeviceCommandExecuted(const QString &deviceId, int command, bool ok)
{
    emit serverDeviceCommandExecuted(senderServerId(), deviceId, command, ok);
}

QString DeviceViewController::entryKey(const QString &deviceId, int serverId)
{
    // The separator sorts below every printable character, so the key of
    // "cam-1" still comes before that of "cam-10".
    return deviceId + QChar(0x1f) + QStringLiteral("%1").arg(serverId, 10, 10, QLatin1Char('0'));
}

void DeviceViewController::init()
{
    const MediaServerList servers = VideoApplication::instance()->servers();
    for (const MediaServerPtr &server : servers) {
        const DeviceList devices = server->deviceController()->devices(0);
        for (const DevicePtr &device : devices) {
            if (!isViewKind(device->type()))
                continue;
            const auto kind = static_cast<DeviceTypeViewController::View>(device->type());
            m_devicesMap[kind].insert(entryKey(device->id(), server->id()), createDeviceMap(device, server->id()));
        }
    }
}

QVariantMap DeviceViewController::createDeviceMap(DevicePtr device, int serverId) const
{
    QVariantMap entry;
    entry.insert(QLatin1String(keyId), device->id());
    entry.insert(QLatin1String(keyServerId), serverId);
    entry.insert(QLatin1String(keyType), typeWord(device->type()));
    entry.insert(QLatin1String(keyName), device->name());
    entry.insert(QLatin1String(keyComputer), device->computer());
    entry.insert(QLatin1String(keySrcType), QStringLiteral("live"));
    entry.insert(QLatin1String(keyChecked), false);
    entry.insert(QLatin1String(keyFav), QString());
    entry.insert(QLatin1String(keyIsActive), false);
    entry.insert(QLatin1String(keyIsPtz), device->isPtz());
    if (device->isPtz()) {
        entry.insert(QLatin1String(keyPresets), keyValueList(device->presets()));
        entry.insert(QLatin1String(keyTraces), keyValueList(device->traces()));
    }
    setSection(entry, device->computer(), serverId);
    return entry;
}

void DeviceViewController::setSection(QVariantMap &entry, const QString &computer, int serverId) const
{
    if (m_ignoreSections) {
        entry.insert(QLatin1String(keySectionTitle), tr("Devices"));
        entry.insert(QLatin1String(keyFav), tr("Devices"));
        return;
    }
    DeviceController *controller = deviceController(serverId);
    if (!controller || !hasComputer(controller, computer))
        return;
    entry.insert(QLatin1String(keySectionTitle), computer);
    entry.insert(QLatin1String(keyFav), computer);
}

QVariantList DeviceViewController::devices(QString name, int view)
{
    const QString wanted = name.toLower();
    QVariantList list;
    for (DeviceTypeViewController::View kind : listOrder) {
        if (!viewIncludes(view, kind))
            continue;
        const QMap<QString, QVariant> entries = m_devicesMap.value(kind);
        for (const QVariant &entry : entries) {
            if (wanted.isEmpty()
                || entry.toMap().value(QLatin1String(keyName)).toString().toLower().contains(wanted))
                list.append(entry);
        }
    }
    return list;
}

QVariant DeviceViewController::device(QString id, int serverId)
{
    DeviceController *controller = deviceController(serverId);
    if (!controller)
        return QVariant();
    const DevicePtr found = controller->deviceMap().value(id);
    return found ? QVariant(createDeviceMap(found, serverId)) : QVariant();
}

QVariant DeviceViewController::device(QString id)
{
    QVariant entry;
    ServerOrder::firstToAnswer([&](const MediaServerPtr &server) {
        entry = device(id, server->id());
        return entry.isValid();
    });
    return entry;
}

QVariantList DeviceViewController::commands()
{
    QVariantList list;
    const MediaServerList servers = VideoApplication::instance()->servers();
    for (const MediaServerPtr &server : servers) {
        DeviceController *controller = server->deviceController();
        const DeviceList commands = controller->devices(DeviceTypeUserCommand);
        for (const DevicePtr &command : commands) {
            QVariantMap entry{{QLatin1String(keyId), command->id()},
                              {QLatin1String(keyName), command->name()},
                              {QLatin1String(keyServerId), server->id()}};
            if (hasComputer(controller, command->computer()))
                entry.insert(QLatin1String(keyServer), command->computer());
            list.append(entry);
        }
    }
    return list;
}

bool DeviceViewController::executeCommand(QString id, int serverId)
{
    DeviceController *controller = deviceController(serverId);
    return controller && controller->executeCommand(id);
}

bool DeviceViewController::executeDeviceCommand(QString deviceId, int command, QVariant param)
{
    const PtzDirectionsType operation = cameraOperation(command);
    return ServerOrder::firstToAnswer([&](const MediaServerPtr &server) {
        return server->deviceController()->executeDeviceCommand(deviceId, operation, param);
    });
}

bool DeviceViewController::executeDeviceCommand(QString deviceId, int command, QVariant param, int serverId)
{
    DeviceController *controller = deviceController(serverId);
    return controller && controller->executeDeviceCommand(deviceId, cameraOperation(command), param);
}

bool DeviceViewController::hold(QString deviceId, int serverId)
{
    DeviceController *controller = deviceController(serverId);
    return controller && controller->hold(deviceId);
}

bool DeviceViewController::release(QString deviceId, int serverId)
{
    DeviceController *controller = deviceController(serverId);
    return controller && controller->release(deviceId);
}

bool DeviceViewController::isHeldElsewhere(QString id, int serverId)
{
    DeviceController *controller = deviceController(serverId);
    return controller && controller->isHeldElsewhere(id);
}

QString DeviceViewController::lastFailure(QString id, int serverId)
{
    DeviceController *controller = deviceController(serverId);
    return controller ? controller->lastFailure(id) : QString();
}

bool DeviceViewController::hold(QString deviceId)
{
    return ServerOrder::firstToAnswer(
            [&](const MediaServerPtr &server) { return server->deviceController()->hold(deviceId); });
}

bool DeviceViewController::release(QString deviceId)
{
    return ServerOrder::firstToAnswer(
            [&](const MediaServerPtr &server) { return server->deviceController()->release(deviceId); });
}

bool DeviceViewController::isDeviceHeld(QString id, int serverId)
{
    DeviceController *controller = deviceController(serverId);
    return controller && controller->isDeviceHeld(id);
}

bool DeviceViewController::isInTrace(QString id, int serverId)
{
    DeviceController *controller = deviceController(serverId);
    return controller && controller->isInTrace(id);
}

void DeviceViewController::ignoreSections(bool ignore)
{
    m_ignoreSections = ignore;
    m_devicesMap.clear();
    init();
}

void DeviceViewController::slotServerUpdated(int id)
{
    m_devicesMap.clear();
    init();
    emit updated(id);
}

void DeviceViewController::slotServerAdded(int id)
{
    const MediaServerPtr server = VideoApplication::instance()->server(id);
    if (server)
        connectServer(server);
}
