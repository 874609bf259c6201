/*
 * Reads a server's devices and user commands into memory and sends commands to them. init()
 * requests the device list, whose answer triggers the request for the user commands, whose answer
 * completes initialisation. A request yields a task id, by which slotApiFinished() recognises the
 * answer; for commands, the map holding that id decides which signal reports the outcome. Methods
 * that send a command return true when the request went out, not when it succeeded. Trace marks
 * change on sending and are put back on failure, while the list of held devices changes only on a
 * successful answer.
 */
#include "devicecontroller.h"

#include "vorlanapi.h"

#include "core/common/logtext.h"

#include <QDebug>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// User commands are absent here because pullCommands() fetches them separately.
const Devices InitialKinds = DeviceTypeCamera | DeviceTypeMicrophone | DeviceTypeComputer;
// The server's answer to a command on a camera whose telemetry another
// operator holds.
const int HttpConflict = 409;

// The order in which devices() lists the kinds.
const DeviceType ListOrder[] = {DeviceTypeCamera, DeviceTypeMicrophone, DeviceTypeComputer,
                                DeviceTypeUserCommand};

struct KindWord
{
    DeviceType type;
    const char *word;
};

// The order of the words on the wire.
const KindWord KindWords[] = {{DeviceTypeCamera, "camera"},
                              {DeviceTypeMicrophone, "microphone"},
                              {DeviceTypeUserCommand, "user_command"},
                              {DeviceTypeComputer, "computer"}};

// Indexed by the value of PtzDirectionsType, so the entries have to keep the order of that enum.
// commandWord() refuses PtzDirectionNo and anything beyond FreeTelemetring before it indexes.
const char *const CommandWords[] = {nullptr,       "Left",        "LeftStop",    "Right",
                                    "RightStop",   "Up",          "UpStop",      "Down",
                                    "DownStop",    "ZoomIn",      "ZoomInStop",  "ZoomOut",
                                    "ZoomOutStop", "ChosePreset", "Trace",       "StopTrace",
                                    "OccupyTelemetring", "FreeTelemetring"};

DeviceType kindOf(const QString &word)
{
    for (const KindWord &kind : KindWords) {
        if (word == QLatin1String(kind.word))
            return kind.type;
    }
    return DeviceType(0);
}

// A preset's or trace's key is sent back to the server as it came: a whole
// number within int, given as a JSON number or as a string of digits.
// Anything else (no key, a fraction, "1e10", a number beyond int) has no
// such form, and would call another preset once converted.
bool readKey(const QVariant &value, int *key)
{
    qint64 number = 0;
    bool ok = false;
    switch (value.userType()) {
    case QMetaType::LongLong:
        number = value.toLongLong(&ok);
        break;
    case QMetaType::Double: {
        // Qt reads whole JSON numbers as integers: a double here is a
        // fraction or lies far beyond int (checked below).
        const double real = value.toDouble();
        // 2.5 fails the first test, and the size limit keeps the conversion to qint64 defined. A
        // value such as 3e9 passes here and is refused by the int range check.
        ok = std::trunc(real) == real && std::fabs(real) < 1e15;
        number = ok ? qint64(real) : 0;
        break;
    }
    case QMetaType::QString: {
        // The pattern is stricter than toLongLong(), which also accepts surrounding spaces. Text
        // that doesn't match leaves ok false, and a digit string too long for qint64 sets it
        // false.
        static const QRegularExpression digits(QStringLiteral("\\A-?[0-9]+\\z"));
        const QString text = value.toString();
        if (digits.match(text).hasMatch())
            number = text.toLongLong(&ok);
        break;
    }
    default:
        break;
    }
    if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
    *key = int(number);
    return true;
}

// Presets and traces have the same form, so one reader serves both. A value that is no list gives
// an empty result.
template <typename Mark>
QList<Mark> readMarks(const QVariant &value, const char *kind, const QString &deviceId)
{
    QList<Mark> marks;
    const QVariantList elements = value.toList();
    for (const QVariant &element : elements) {
        const QVariantMap map = element.toMap();
        Mark mark;
        mark.value = map.value(QStringLiteral("Value")).toString();
        const QVariant key = map.value(QStringLiteral("Key"));
        // One unusable key costs only its own entry; the rest of the list is still read.
        if (!readKey(key, &mark.key)) {
            qWarning().noquote() << kind << LogText::preview(mark.value) << "of device" << LogText::preview(deviceId)
                                 << "left out: its key"
                                 << (key.isValid() ? LogText::preview(key.toString()) : QStringLiteral("(none)"))
                                 << "is no whole number within int";
            continue;
        }
        marks.append(mark);
    }
    return marks;
}

} // namespace

DeviceController::DeviceController(int serverId)
    : AbstractController(serverId, nullptr)
{
    // The signal comes from a shared object and may announce answers to requests made elsewhere;
    // the slot ignores ids it doesn't know.
    connect(vorlan::Api::instance(), &vorlan::Api::finished, this, &DeviceController::slotApiFinished);
}

void DeviceController::init()
{
    m_heldElsewhere.clear();
    m_lastFailures.clear();
    // An answer to an earlier user command request must not complete this initialisation, so its
    // id is forgotten before a new round starts.
    m_getInitCommandsReq = -1;
    m_getInitDeivcesReq = pullDevicesPrivate(InitialKinds);
    if (m_getInitDeivcesReq == -1) {
        qWarning() << "device list of server" << serverId() << "not requested: the server is not active";
        sendInited(false, tr("The device list was not requested: the server is not connected."));
    }
}

void DeviceController::clear()
{
    // With both ids at -1, a list answer that arrives late matches nothing and can't refill the
    // maps. Commands already sent stay pending, and their answers are still signalled.
    m_getInitDeivcesReq = -1;
    m_getInitCommandsReq = -1;
    m_deviceTypeMap.clear();
    m_devices.clear();
    m_deviceMap.clear();
}

DeviceList DeviceController::devices(Devices types) const
{
    DeviceList list;
    for (DeviceType type : ListOrder) {
        // No bits set means all listed kinds. A device whose kind wasn't recognised is missing
        // from the result even then, as parseDevices() gives it no place in the type map.
        if (types == 0 || (types & type))
            list += m_deviceTypeMap.value(type);
    }
    return list;
}

QStringList DeviceController::compileDevices(Devices types)
{
    QStringList words;
    // Camera and computer bits give the words camera and computer; no bits give an empty list, and
    // pullDevicesPrivate() then sends no type filter.
    for (const KindWord &kind : KindWords) {
        if (types & kind.type)
            words.append(QLatin1String(kind.word));
    }
    return words;
}

QString DeviceController::commandWord(PtzDirectionsType command)
{
    if (command <= PtzDirectionNo || command > FreeTelemetring)
        return QString();
    return QLatin1String(CommandWords[command]);
}

DeviceList DeviceController::parseDeviceList(const QVariant &reply)
{
    DeviceList list;
    const QVariantList elements = reply.toList();
    for (const QVariant &element : elements) {
        const QVariantMap map = element.toMap();
        DevicePtr device(new Device(map.value(QStringLiteral("ID")).toString()));
        device->m_computer = map.value(QStringLiteral("Computer")).toString();
        device->m_name = map.value(QStringLiteral("Name")).toString();
        const QString type = map.value(QStringLiteral("Type")).toString();
        qDebug().noquote() << "device" << LogText::preview(device->m_name) << "of type" << LogText::preview(type);
        device->m_type = kindOf(type);
        // executeDeviceCommandPrivate() refuses a device that lacks this mark, so it gates camera
        // movements, holds and releases alike.
        device->m_isPtz = map.value(QStringLiteral("IsPtz")) == QVariant(QStringLiteral("true"));
        device->m_presets = readMarks<Device::Preset>(map.value(QStringLiteral("Presets")), "preset", device->id());
        device->m_traces = readMarks<Device::Trace>(map.value(QStringLiteral("Traces")), "trace", device->id());
        list.append(device);
    }
    return list;
}

// Adds to the lists instead of replacing them, since the device answer and the user command answer
// both pass through here. With a repeated id, the lists keep both records and the id map the later
// one.
void DeviceController::parseDevices(const QVariant &reply)
{
    const DeviceList parsed = parseDeviceList(reply);
    for (const DevicePtr &device : parsed) {
        m_devices.append(device);
        m_deviceMap.insert(device->id(), device);
        if (device->type() != 0)
            m_deviceTypeMap[device->type()].append(device);
    }
}

int DeviceController::pullDevicesPrivate(Devices types)
{
    m_devices.clear();
    m_deviceMap.clear();
    m_deviceTypeMap.clear();
    QVariantMap query;
    const QStringList words = compileDevices(types);
    if (!words.isEmpty())
        query.insert(QStringLiteral("type"), words.join(QLatin1Char(',')));
    return vorlan::Api::instance()->getSession(serverId(), QStringLiteral("devices"), query, core::Api::CacheNo,
                                               QVariantMap(), true);
}

int DeviceController::pullCommands()
{
    return vorlan::Api::instance()->getSession(serverId(), QStringLiteral("usercommands"), QVariant(),
                                               core::Api::CacheNo, QVariantMap(), true);
}

bool DeviceController::executeCommand(const QString &id)
{
    const DevicePtr device = m_deviceMap.value(id);
    if (!device || device->type() != DeviceTypeUserCommand)
        return false;
    const QString path = vorlan::Api::requestPath(QStringLiteral("usercommands/%1"), {id});
    const int taskId = vorlan::Api::instance()->postSession(serverId(), path, QVariant(), QVariantMap(),
                                                            core::Api::AsParams, QVariant(), true);
    if (taskId == -1)
        return false;
    m_sendedCommands.insert(taskId, id);
    return true;
}

bool DeviceController::isPtzDevice(const QString &id) const
{
    const DevicePtr device = m_deviceMap.value(id);
    return device && device->isPtz();
}

int DeviceController::executeDeviceCommandPrivate(const QString &id, PtzDirectionsType command,
                                                  const QVariant &param)
{
    // What can be refused locally is checked before sending, and -1 also stands for a request that
    // was not started. On success the caller files the returned id in its own map.
    if (!isPtzDevice(id))
        return -1;
    const QString word = commandWord(command);
    if (word.isEmpty())
        return -1;
    QVariantMap query;
    query.insert(QStringLiteral("command"), word);
    if (param.isValid())
        query.insert(QStringLiteral("param"), param);
    const QString path = vorlan::Api::requestPath(QStringLiteral("/camera/%1"), {id});
    const int taskId = vorlan::Api::instance()->postSession(serverId(), path, query, QVariantMap(),
                                                            core::Api::AsParams, QVariant(), true);
    if (taskId == -1)
        return -1;

    // The mark follows what was sent; a failed answer puts it back.
    if (command == PtzDirectionTrace || command == PtzDirectionStopTrace || command == FreeTelemetring) {
        // The previous state is saved before the mark changes. Releasing a camera in trace clears
        // its mark, and if the release fails, undoTraceChange() restores it from this record.
        m_traceChanges.insert(taskId, TraceChange{id, m_traces.contains(id)});
        if (command == PtzDirectionTrace)
            m_traces.insert(id, true);
        else
            m_traces.remove(id);
    }
    return taskId;
}

bool DeviceController::executeDeviceCommand(const QString &id, PtzDirectionsType command, const QVariant &param)
{
    const int taskId = executeDeviceCommandPrivate(id, command, param);
    if (taskId == -1)
        return false;
    m_ptzResultMap.insert(taskId, PtzResult{id, command});
    return true;
}

bool DeviceController::hold(const QString &id)
{
    return sendTelemetry(id, OccupyTelemetring, &m_holdPtzMap);
}

bool DeviceController::release(const QString &id)
{
    return sendTelemetry(id, FreeTelemetring, &m_releasePtzMap);
}

bool DeviceController::sendTelemetry(const QString &id, PtzDirectionsType command, QMap<int, QString> *pending)
{
    const int taskId = executeDeviceCommandPrivate(id, command, QVariant());
    if (taskId == -1)
        return false;
    // The caller's map decides which branch of slotApiFinished() takes the answer.
    pending->insert(taskId, id);
    return true;
}

void DeviceController::undoTraceChange(int taskId, bool ok)
{
    // Taken on success too, so that no record lingers. A command that left the trace mark alone
    // has no record; take() then gives an empty camera and nothing is undone.
    const TraceChange change = m_traceChanges.take(taskId);
    if (ok || change.camera.isEmpty())
        return;
    if (change.wasInTrace)
        m_traces.insert(change.camera, true);
    else
        m_traces.remove(change.camera);
}

int DeviceController::takeCommandAnswer(int taskId, const QString &id, bool ok)
{
    vorlan::Api *api = vorlan::Api::instance();
    // Status and texts are read before discardResult() lets go of the task's result.
    const int status = api->errorStatus(taskId);
    if (ok) {
        m_lastFailures.remove(id);
    } else {
        // The facade's text is the client's own where the request was never
        // sent or no answer came; otherwise the server's reason is in it or
        // in the body.
        m_lastFailures.insert(id, failureReason(api->errorString(taskId), api->rawError(taskId)));
        qWarning().noquote() << "command on device" << LogText::preview(id) << "of server" << serverId()
                             << "failed:" << LogText::preview(m_lastFailures.value(id));
    }
    api->discardResult(taskId);
    return status;
}

void DeviceController::takeCameraAnswer(int taskId, const QString &camera, bool ok)
{
    const int status = takeCommandAnswer(taskId, camera, ok);
    // Success shows that no other operator is in the way, and a conflict that one is. Other
    // failures, such as a lost connection, say nothing about the holder and leave the mark as it
    // was.
    if (ok)
        m_heldElsewhere.remove(camera);
    else if (status == HttpConflict)
        m_heldElsewhere.insert(camera);
}

QString DeviceController::takeFailure(int taskId, const char *what)
{
    vorlan::Api *api = vorlan::Api::instance();
    const QString error = api->errorString(taskId);
    const QByteArray body = api->rawError(taskId);
    api->discardResult(taskId);
    qWarning().noquote() << what << "of server" << serverId() << "failed:" << LogText::preview(error)
                         << LogText::preview(body);
    return failureReason(error, body);
}

QString DeviceController::failureReason(const QString &error, const QByteArray &body)
{
    const QString text = vorlan::Api::failureText(error, body);
    return text.isEmpty() ? tr("the server gave no reason") : text;
}

void DeviceController::slotApiFinished(int taskId, bool ok)
{
    vorlan::Api *api = vorlan::Api::instance();
    if (taskId == m_getInitDeivcesReq) {
        if (!ok) {
            sendInited(false, tr("The device list could not be read: %1").arg(takeFailure(taskId, "device list")));
            return;
        }
        parseDevices(api->getResult(taskId));
        // The user commands are requested only after the devices are stored, so sendInited(true)
        // waits for both answers.
        m_getInitCommandsReq = pullCommands();
        // Without a task no second answer would come, so the waiting ends here; the devices read
        // so far stay listed.
        if (m_getInitCommandsReq == -1) {
            qWarning() << "user commands of server" << serverId() << "not requested: the server is not active";
            sendInited(false, tr("The user commands were not requested: the server is not connected."));
        }
        return;
    }
    if (taskId == m_getInitCommandsReq) {
        if (!ok) {
            sendInited(false, tr("The user commands could not be read: %1").arg(takeFailure(taskId, "user commands")));
            return;
        }
        parseDevices(api->getResult(taskId));
        sendInited(true);
        return;
    }
    if (m_sendedCommands.contains(taskId)) {
        // take() removes the entry, so an answer is handled once. The failure record is brought up
        // to date before the signal, so receivers see the current state.
        const QString id = m_sendedCommands.take(taskId);
        takeCommandAnswer(taskId, id, ok);
        emit commandExecuted(id, ok);
        return;
    }
    if (m_ptzResultMap.contains(taskId)) {
        const PtzResult result = m_ptzResultMap.take(taskId);
        undoTraceChange(taskId, ok);
        takeCameraAnswer(taskId, result.camera, ok);
        emit deviceCommandExecuted(result.camera, result.command, ok);
        return;
    }
    // Sending a hold leaves the trace marks unchanged, so this branch has nothing to undo.
    if (m_holdPtzMap.contains(taskId)) {
        const QString id = m_holdPtzMap.take(taskId);
        takeCameraAnswer(taskId, id, ok);
        if (ok && !m_heldDevices.contains(id))
            m_heldDevices.append(id);
        emit deviceHeld(id, ok);
        return;
    }
    if (m_releasePtzMap.contains(taskId)) {
        const QString id = m_releasePtzMap.take(taskId);
        undoTraceChange(taskId, ok);
        // The plain form is used because the outcome of a release doesn't change whether another
        // operator is noted as the holder.
        takeCommandAnswer(taskId, id, ok);
        // A failed release keeps the camera listed as held.
        if (ok)
            m_heldDevices.removeAll(id);
        emit deviceReleased(id, ok);
    }
}
