// A server's devices against the simulator: the lists of the opening, user
// commands, every camera-control operation, telemetry hold and release,
// trace marks, failures, and answers that belong to others.
#include "datafixture.h"
#include "simulatorprocess.h"

#include "video/core/devicecontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"
#include "video/core/vorlanapi.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace DataFixture;

namespace {

QStringList ids(const DeviceList &devices)
{
    QStringList list;
    for (const DevicePtr &device : devices)
        list << device->id();
    return list;
}

} // namespace

class TestDeviceController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void openingListsDevices();
    void devicesByKind_data();
    void devicesByKind();
    void userCommand();
    void userCommandRefused_data();
    void userCommandRefused();
    void userCommandFails();
    void cameraOperation_data();
    void cameraOperation();
    void cameraOperationRefused_data();
    void cameraOperationRefused();
    void holdAndRelease();
    void failedHoldLeavesCameraFree();
    void failedReleaseKeepsCameraHeld();
    void traceMarks();
    void failedTraceIsUndone();
    void othersAnswersChangeNothing();
    void failedListFailsOpening_data();
    void failedListFailsOpening();
    void strictRefusalFailsOpening_data();
    void strictRefusalFailsOpening();
    void inactiveServerSendsNothing();

private:
    SimulatorProcess *m_sim = nullptr;
    MediaServerPtr m_server;
    DeviceController *m_devices = nullptr;
};

void TestDeviceController::initTestCase()
{
    loadSettings(QStringLiteral("tst_devicecontroller"));
    m_sim = new SimulatorProcess(this);
    m_server = startAndOpen(m_sim);
    QVERIFY(m_server);
    m_devices = m_server->deviceController();
}

void TestDeviceController::cleanupTestCase()
{
    m_server.clear();
    closeAllServers();
}

void TestDeviceController::cleanup()
{
    m_sim->clearFaults();
}

void TestDeviceController::openingListsDevices()
{
    const QList<QJsonObject> all = m_sim->requests();
    QStringList paths;
    for (const QJsonObject &request : all)
        paths << request.value("method").toString() + ' ' + request.value("path").toString();
    const int devicesAt = paths.indexOf("GET /VorlanFacade/devices");
    const int commandsAt = paths.indexOf("GET /VorlanFacade/usercommands");
    QVERIFY(devicesAt >= 0);
    QVERIFY(commandsAt > devicesAt);

    const QJsonObject devices = all.at(devicesAt);
    QCOMPARE(devices.value("rawQuery").toString(), QStringLiteral("type=camera,microphone,computer"));
    QCOMPARE(queryItems(devices), QStringList{"type=camera,microphone,computer"});
    QCOMPARE(header(devices, "VorlanSession"), m_server->sessionId());
    QCOMPARE(devices.value("body").toString(), QString());

    const QJsonObject commands = all.at(commandsAt);
    QCOMPARE(commands.value("rawQuery").toString(), QString());
    QCOMPARE(header(commands, "VorlanSession"), m_server->sessionId());

    const DevicePtr parking = m_devices->deviceMap().value("cam-2");
    QVERIFY(parking);
    QCOMPARE(parking->name(), QStringLiteral("Parking"));
    QCOMPARE(parking->computer(), QStringLiteral("node-1"));
    QCOMPARE(parking->type(), DeviceTypeCamera);
    QVERIFY(parking->isPtz());
    QCOMPARE(parking->presets().size(), 2);
    QCOMPARE(parking->presets().at(1).key, 2);
    QCOMPARE(parking->presets().at(1).value, QStringLiteral("Barrier"));
    QCOMPARE(parking->traces().size(), 1);
    QCOMPARE(parking->traces().first().value, QStringLiteral("Perimeter"));
    QVERIFY(!m_devices->deviceMap().value("cam-1")->isPtz());
    QCOMPARE(m_devices->deviceMap().value("cmd-1")->type(), DeviceTypeUserCommand);
}

void TestDeviceController::devicesByKind_data()
{
    QTest::addColumn<int>("kinds");
    QTest::addColumn<QStringList>("expected");
    const QStringList cameras{"cam-1", "cam-2", "cam-3", "cam-4"};
    const QStringList microphones{"mic-1", "mic-2"};
    const QStringList computers{"node-1", "node-2"};
    const QStringList commands{"cmd-1", "cmd-2"};
    QTest::newRow("all kinds") << 0 << cameras + microphones + computers + commands;
    QTest::newRow("every bit") << 15 << cameras + microphones + computers + commands;
    QTest::newRow("computers") << int(DeviceTypeComputer) << computers;
    QTest::newRow("cameras and commands") << int(DeviceTypeCamera | DeviceTypeUserCommand) << cameras + commands;
    QTest::newRow("microphones") << int(DeviceTypeMicrophone) << microphones;
}

void TestDeviceController::devicesByKind()
{
    QFETCH(int, kinds);
    QFETCH(QStringList, expected);
    QCOMPARE(ids(m_devices->devices(Devices(kinds))), expected);
}

void TestDeviceController::userCommand()
{
    QSignalSpy executed(m_devices, &DeviceController::commandExecuted);
    const int mark = logMark(*m_sim);
    QVERIFY(m_devices->executeCommand("cmd-1"));
    QTRY_COMPARE(executed.count(), 1);
    QCOMPARE(executed.first(), (QVariantList{"cmd-1", true}));

    const QList<QJsonObject> sent = requestsSince(*m_sim, mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(sent.first().value("path").toString(), QStringLiteral("/VorlanFacade/usercommands/cmd-1"));
    QCOMPARE(sent.first().value("rawQuery").toString(), QString());
    QCOMPARE(sent.first().value("body").toString(), QString());
    QCOMPARE(header(sent.first(), "VorlanSession"), m_server->sessionId());
}

void TestDeviceController::userCommandRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("a camera") << "cam-1";
    QTest::newRow("unknown id") << "cmd-9";
    QTest::newRow("empty id") << "";
}

void TestDeviceController::userCommandRefused()
{
    QFETCH(QString, id);
    const int mark = logMark(*m_sim);
    QVERIFY(!m_devices->executeCommand(id));
    QTest::qWait(50);
    QCOMPARE(requestsSince(*m_sim, mark).size(), 0);
}

void TestDeviceController::userCommandFails()
{
    failPath(*m_sim, "POST", "/VorlanFacade/usercommands/cmd-2", 500, "gate jammed");
    QSignalSpy executed(m_devices, &DeviceController::commandExecuted);
    QSignalSpy finished(vorlan::Api::instance(), &vorlan::Api::finished);
    QVERIFY(m_devices->executeCommand("cmd-2"));
    QTRY_COMPARE(executed.count(), 1);
    QCOMPARE(executed.first(), (QVariantList{"cmd-2", false}));
    // The error body was taken and released by the controller.
    const int id = finished.last().first().toInt();
    QVERIFY(vorlan::Api::instance()->rawError(id).isEmpty());
    QVERIFY(!vorlan::Api::instance()->getResult(id).isValid());
}

void TestDeviceController::cameraOperation_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QString>("rawQuery");

    const char *const words[] = {nullptr,      "Left",        "LeftStop",    "Right",     "RightStop",
                                 "Up",         "UpStop",      "Down",        "DownStop",  "ZoomIn",
                                 "ZoomInStop", "ZoomOut",     "ZoomOutStop", "ChosePreset", "Trace",
                                 "StopTrace",  "OccupyTelemetring", "FreeTelemetring"};
    for (int command = 1; command <= 17; ++command) {
        QTest::newRow(words[command]) << command << QVariant()
                                      << QStringLiteral("command=%1").arg(QLatin1String(words[command]));
    }
    QTest::newRow("preset with its key") << int(PtzDirectionChosePreset) << QVariant(2)
                                         << "command=ChosePreset&param=2";
    QTest::newRow("trace with its key") << int(PtzDirectionTrace) << QVariant("1") << "command=Trace&param=1";
    QTest::newRow("any command takes a param") << int(PtzDirectionLeft) << QVariant(5) << "command=Left&param=5";
}

void TestDeviceController::cameraOperation()
{
    QFETCH(int, command);
    QFETCH(QVariant, param);
    QFETCH(QString, rawQuery);
    QSignalSpy executed(m_devices, &DeviceController::deviceCommandExecuted);
    const int mark = logMark(*m_sim);
    QVERIFY(m_devices->executeDeviceCommand("cam-2", PtzDirectionsType(command), param));
    QTRY_COMPARE(executed.count(), 1);
    QCOMPARE(executed.first(), (QVariantList{"cam-2", command, true}));

    const QList<QJsonObject> sent = requestsSince(*m_sim, mark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("method").toString(), QStringLiteral("POST"));
    QCOMPARE(sent.first().value("path").toString(), QStringLiteral("/VorlanFacade/camera/cam-2"));
    QCOMPARE(sent.first().value("rawQuery").toString(), rawQuery);
    QCOMPARE(sent.first().value("body").toString(), QString());
    QCOMPARE(header(sent.first(), "VorlanSession"), m_server->sessionId());
}

void TestDeviceController::cameraOperationRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("command");
    QTest::newRow("no word") << "cam-2" << int(PtzDirectionNo);
    QTest::newRow("beyond the table") << "cam-2" << 18;
    QTest::newRow("camera without PTZ") << "cam-1" << int(PtzDirectionLeft);
    QTest::newRow("user command") << "cmd-1" << int(PtzDirectionLeft);
    QTest::newRow("unknown device") << "cam-9" << int(PtzDirectionTrace);
}

void TestDeviceController::cameraOperationRefused()
{
    QFETCH(QString, id);
    QFETCH(int, command);
    const int mark = logMark(*m_sim);
    const bool inTrace = m_devices->isInTrace(id);
    QVERIFY(!m_devices->executeDeviceCommand(id, PtzDirectionsType(command), QVariant()));
    QCOMPARE(m_devices->isInTrace(id), inTrace);
    QTest::qWait(50);
    QCOMPARE(requestsSince(*m_sim, mark).size(), 0);
}

void TestDeviceController::holdAndRelease()
{
    QSignalSpy held(m_devices, &DeviceController::deviceHeld);
    QSignalSpy released(m_devices, &DeviceController::deviceReleased);
    QSignalSpy executed(m_devices, &DeviceController::deviceCommandExecuted);
    const int mark = logMark(*m_sim);
    QVERIFY(m_devices->hold("cam-4"));
    QVERIFY(!m_devices->isDeviceHeld("cam-4")); // only once answered
    QTRY_COMPARE(held.count(), 1);
    QCOMPARE(held.first(), (QVariantList{"cam-4", true}));
    QVERIFY(m_devices->isDeviceHeld("cam-4"));
    QVERIFY(!m_devices->isDeviceHeld("CAM-4"));

    QVERIFY(m_devices->release("cam-4"));
    QTRY_COMPARE(released.count(), 1);
    QCOMPARE(released.first(), (QVariantList{"cam-4", true}));
    QVERIFY(!m_devices->isDeviceHeld("cam-4"));
    QCOMPARE(executed.count(), 0);

    const QList<QJsonObject> sent = requestsSince(*m_sim, mark);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).value("rawQuery").toString(), QStringLiteral("command=OccupyTelemetring"));
    QCOMPARE(sent.at(1).value("rawQuery").toString(), QStringLiteral("command=FreeTelemetring"));
    QVERIFY(!m_devices->hold("cam-1"));
    QVERIFY(!m_devices->release("cam-9"));
}

void TestDeviceController::failedHoldLeavesCameraFree()
{
    failPath(*m_sim, "POST", "/VorlanFacade/camera/cam-4", 200, "camera held by another operator");
    QSignalSpy held(m_devices, &DeviceController::deviceHeld);
    QVERIFY(m_devices->hold("cam-4"));
    QTRY_COMPARE(held.count(), 1);
    QCOMPARE(held.first(), (QVariantList{"cam-4", false}));
    QVERIFY(!m_devices->isDeviceHeld("cam-4"));
}

void TestDeviceController::failedReleaseKeepsCameraHeld()
{
    QSignalSpy held(m_devices, &DeviceController::deviceHeld);
    QSignalSpy released(m_devices, &DeviceController::deviceReleased);
    QVERIFY(m_devices->hold("cam-2"));
    QTRY_COMPARE(held.count(), 1);
    QVERIFY(m_devices->isDeviceHeld("cam-2"));

    failPath(*m_sim, "POST", "/VorlanFacade/camera/cam-2", 503, QString());
    QVERIFY(m_devices->release("cam-2"));
    QTRY_COMPARE(released.count(), 1);
    QCOMPARE(released.first(), (QVariantList{"cam-2", false}));
    QVERIFY(m_devices->isDeviceHeld("cam-2"));

    m_sim->clearFaults();
    QVERIFY(m_devices->release("cam-2"));
    QTRY_COMPARE(released.count(), 2);
    QVERIFY(!m_devices->isDeviceHeld("cam-2"));
}

void TestDeviceController::traceMarks()
{
    QSignalSpy executed(m_devices, &DeviceController::deviceCommandExecuted);
    QVERIFY(m_devices->executeDeviceCommand("cam-4", PtzDirectionTrace, 1));
    QVERIFY(m_devices->isInTrace("cam-4")); // from the moment it is sent
    QTRY_COMPARE(executed.count(), 1);
    QVERIFY(m_devices->isInTrace("cam-4"));
    QVERIFY(!m_devices->isInTrace("cam-2"));

    QVERIFY(m_devices->executeDeviceCommand("cam-4", PtzDirectionStopTrace, QVariant()));
    QVERIFY(!m_devices->isInTrace("cam-4"));
    QTRY_COMPARE(executed.count(), 2);
    QVERIFY(!m_devices->isInTrace("cam-4"));

    // Freeing the telemetry ends a trace too.
    QSignalSpy released(m_devices, &DeviceController::deviceReleased);
    QVERIFY(m_devices->executeDeviceCommand("cam-4", PtzDirectionTrace, QVariant()));
    QTRY_COMPARE(executed.count(), 3);
    QVERIFY(m_devices->release("cam-4"));
    QVERIFY(!m_devices->isInTrace("cam-4"));
    QTRY_COMPARE(released.count(), 1);
    QVERIFY(!m_devices->isInTrace("cam-4"));
}

void TestDeviceController::failedTraceIsUndone()
{
    QSignalSpy executed(m_devices, &DeviceController::deviceCommandExecuted);
    failPath(*m_sim, "POST", "/VorlanFacade/camera/cam-2", 500, "no such trace");
    QVERIFY(m_devices->executeDeviceCommand("cam-2", PtzDirectionTrace, 9));
    QVERIFY(m_devices->isInTrace("cam-2"));
    QTRY_COMPARE(executed.count(), 1);
    QCOMPARE(executed.first(), (QVariantList{"cam-2", int(PtzDirectionTrace), false}));
    QVERIFY(!m_devices->isInTrace("cam-2"));

    // A failed stop leaves the running trace marked.
    m_sim->clearFaults();
    QVERIFY(m_devices->executeDeviceCommand("cam-2", PtzDirectionTrace, 1));
    QTRY_COMPARE(executed.count(), 2);
    failPath(*m_sim, "POST", "/VorlanFacade/camera/cam-2", 500, "busy");
    QVERIFY(m_devices->executeDeviceCommand("cam-2", PtzDirectionStopTrace, QVariant()));
    QVERIFY(!m_devices->isInTrace("cam-2"));
    QTRY_COMPARE(executed.count(), 3);
    QCOMPARE(executed.last().at(2).toBool(), false);
    QVERIFY(m_devices->isInTrace("cam-2"));

    m_sim->clearFaults();
    QVERIFY(m_devices->executeDeviceCommand("cam-2", PtzDirectionStopTrace, QVariant()));
    QTRY_COMPARE(executed.count(), 4);
    QVERIFY(!m_devices->isInTrace("cam-2"));
}

void TestDeviceController::othersAnswersChangeNothing()
{
    bool opened = false;
    const MediaServerPtr other = openServer(*m_sim, &opened);
    QVERIFY(other && opened);
    DeviceController *otherDevices = other->deviceController();

    QSignalSpy executed(m_devices, &DeviceController::commandExecuted);
    QSignalSpy ptz(m_devices, &DeviceController::deviceCommandExecuted);
    QSignalSpy held(m_devices, &DeviceController::deviceHeld);
    QSignalSpy inited(m_devices, &DeviceController::inited);
    QSignalSpy otherExecuted(otherDevices, &DeviceController::commandExecuted);
    QSignalSpy otherHeld(otherDevices, &DeviceController::deviceHeld);
    const QStringList before = ids(m_devices->devices(0));

    QVERIFY(otherDevices->executeCommand("cmd-1"));
    QVERIFY(otherDevices->hold("cam-2"));
    // A request of nobody's controller, for the same path as the opening.
    QSignalSpy finished(vorlan::Api::instance(), &vorlan::Api::finished);
    const int stray = vorlan::Api::instance()->getSession(m_server->id(), "devices");
    QVERIFY(stray >= 0);
    QTRY_COMPARE(otherExecuted.count(), 1);
    QTRY_COMPARE(otherHeld.count(), 1);
    // Each server has its own queue: the stray answer may come before or after the other server's.
    QTRY_VERIFY(std::any_of(finished.cbegin(), finished.cend(),
                            [stray](const QList<QVariant> &args) { return args.first().toInt() == stray; }));
    vorlan::Api::instance()->getResult(stray);

    QCOMPARE(executed.count(), 0);
    QCOMPARE(ptz.count(), 0);
    QCOMPARE(held.count(), 0);
    QCOMPARE(inited.count(), 0);
    QCOMPARE(ids(m_devices->devices(0)), before);
    QVERIFY(!m_devices->isDeviceHeld("cam-2"));
    QVERIFY(otherDevices->isDeviceHeld("cam-2"));

    removeServer(other);
}

void TestDeviceController::failedListFailsOpening_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("keepsDevices");
    QTest::newRow("devices") << "/VorlanFacade/devices" << false;
    QTest::newRow("usercommands") << "/VorlanFacade/usercommands" << true;
}

void TestDeviceController::failedListFailsOpening()
{
    QFETCH(QString, path);
    QFETCH(bool, keepsDevices);
    failPath(*m_sim, "GET", path, 500, "database offline");
    QSignalSpy errors(VideoApplication::instance(), &VideoApplication::serverError);
    const int mark = logMark(*m_sim);
    bool opened = true;
    const MediaServerPtr server = openServer(*m_sim, &opened);
    QVERIFY(server);
    QVERIFY(!opened);
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toInt(), server->id());
    // The session stays up.
    QCOMPARE(server->state(), MediaServer::Active);
    DeviceController *devices = server->deviceController();
    QCOMPARE(devices->devices(DeviceTypeCamera).isEmpty(), !keepsDevices);
    QVERIFY(devices->devices(DeviceTypeUserCommand).isEmpty());
    // Nothing after the failed step was asked for.
    QCOMPARE(requestsSince(*m_sim, mark, "/VorlanFacade/journalcategory").size(), 0);
    removeServer(server);
}

void TestDeviceController::strictRefusalFailsOpening_data()
{
    QTest::addColumn<QString>("check");
    QTest::newRow("device-type word") << "deviceType";
    QTest::newRow("repeated item") << "repeatedItem";
}

// A device list that a strict server refuses fails the opening.
void TestDeviceController::strictRefusalFailsOpening()
{
    QFETCH(QString, check);
    refuseStrictly(*m_sim, check, QStringLiteral("/VorlanFacade/devices"));
    bool opened = true;
    const MediaServerPtr server = openServer(*m_sim, &opened);
    QVERIFY(server);
    QVERIFY(!opened);
    QVERIFY(server->deviceController()->devices(DeviceTypeCamera).isEmpty());
    removeServer(server);
}

void TestDeviceController::inactiveServerSendsNothing()
{
    QSignalSpy errors(VideoApplication::instance(), &VideoApplication::serverError);
    m_sim->control("POST", "sessions/expire");
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 5000);
    QVERIFY(m_server->state() != MediaServer::Active);
    // The lists outlive a lost session, the operations do not go out.
    QVERIFY(m_devices->deviceMap().contains("cam-2"));
    const int mark = logMark(*m_sim);
    QVERIFY(!m_devices->executeDeviceCommand("cam-2", PtzDirectionTrace, QVariant()));
    QVERIFY(!m_devices->isInTrace("cam-2"));
    QVERIFY(!m_devices->hold("cam-2"));
    QVERIFY(!m_devices->executeCommand("cmd-1"));
    QCOMPARE(requestsSince(*m_sim, mark, "/VorlanFacade/camera/cam-2").size(), 0);
}

QTEST_MAIN(TestDeviceController)
#include "tst_devicecontroller.moc"
