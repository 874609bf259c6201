// A server whose ids are made to climb out of the API root or to end a path
// early: "/", "..", "?" and "#" in user commands, cameras, computers and
// records, and ids that are nothing but dots. On the wire each id stays one
// segment under "/VorlanFacade", the server finds what it named, and an id
// that can't be a segment fails its request without sending it.
#include "datafixture.h"
#include "simulatorprocess.h"

#include "video/core/devicecontroller.h"
#include "video/core/journalrequest.h"
#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/vorlanapi.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace DataFixture;

namespace {
const QString climbingCommand = QStringLiteral("uc/../../x");
const QString slashedCamera = QStringLiteral("cam/slash");
const QString climbingComputer = QStringLiteral("node/../x");
const QString slashedRecord = QStringLiteral("rec-cam/slash");
const QString root = QStringLiteral("/VorlanFacade/");

QJsonObject inventory()
{
    const QJsonArray presets{QJsonObject{{"Key", 3}, {"Value", "Dock"}},
                             QJsonObject{{"Key", 99999999999.0}, {"Value", "Far"}},
                             QJsonObject{{"Key", "1e10"}, {"Value", "Exponent"}}};
    const QJsonArray traces{QJsonObject{{"Key", 2.5}, {"Value", "Half"}}, QJsonObject{{"Key", "4"}, {"Value", "Round"}}};
    return QJsonObject{
        {"users", QJsonArray{QJsonObject{{"user", SimulatorProcess::defaultUser()},
                                         {"password", SimulatorProcess::defaultPassword()}}}},
        {"computers", QJsonArray{QJsonObject{{"id", climbingComputer}, {"name", "Climbing node"}},
                                 QJsonObject{{"id", "node-1"}, {"name", "Node 1"}}}},
        {"cameras", QJsonArray{QJsonObject{{"id", slashedCamera}, {"computer", climbingComputer}, {"ptz", true},
                                           {"width", 176}, {"height", 144}, {"presets", presets},
                                           {"traces", traces}},
                               QJsonObject{{"id", ".."}, {"computer", "node-1"}, {"ptz", true},
                                           {"width", 176}, {"height", 144}}}},
        {"userCommands", QJsonArray{QJsonObject{{"id", climbingCommand}, {"computer", "node-1"}},
                                    QJsonObject{{"id", "."}, {"computer", "node-1"}}}}};
}

// The path as the client wrote it on the request line, split into its
// segments, each decoded.
QStringList decodedSegments(const QJsonObject &request)
{
    QStringList segments;
    for (const QString &segment : request.value("rawPath").toString().split(QLatin1Char('/')))
        segments << QUrl::fromPercentEncoding(segment.toUtf8());
    return segments;
}
} // namespace

class TestHostileIds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void keysWithoutIntFormNotOffered();
    void userCommandStaysOneSegment();
    void cameraStaysOneSegment();
    void dotIdsNeverSent();
    void archiveIdsStayOneSegment();
    void journalComputerStaysOneSegment();

private:
    // Requests logged since the test began, with the answer's status.
    QList<QJsonObject> answeredSince(const QString &path) const;

    QTemporaryDir m_dir;
    SimulatorProcess *m_sim = nullptr;
    MediaServerPtr m_server;
    int m_logMark = 0;
    double m_started = 0;
};

void TestHostileIds::initTestCase()
{
    loadSettings(QStringLiteral("tst_hostileids"));
    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath(QStringLiteral("inventory.json"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(inventory()).toJson());
    out.close();
    m_sim = new SimulatorProcess(this);
    QVERIFY2(m_sim->start({"--inventory", file, "--journal-interval", "0"}), qPrintable(m_sim->errorString()));
    bool opened = false;
    m_server = openServer(*m_sim, &opened);
    QVERIFY(m_server && opened);
}

void TestHostileIds::cleanupTestCase()
{
    m_server.clear();
    closeAllServers();
}

void TestHostileIds::init()
{
    m_logMark = logMark(*m_sim);
    m_started = QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

// Whatever a test sent stays under the root, each segment neither "." nor
// "..", so that no server or proxy can read it as another resource.
void TestHostileIds::cleanup()
{
    for (const QJsonObject &request : requestsSince(*m_sim, m_logMark)) {
        const QString what = QJsonDocument(request).toJson(QJsonDocument::Compact);
        QVERIFY2(request.value("rawPath").toString().startsWith(root), qPrintable(what));
        const QStringList segments = decodedSegments(request);
        QVERIFY2(!segments.contains(".") && !segments.contains(".."), qPrintable(what));
    }
}

QList<QJsonObject> TestHostileIds::answeredSince(const QString &path) const
{
    QList<QJsonObject> found;
    const QList<QJsonObject> all = m_sim->answeredRequests(path);
    for (const QJsonObject &request : all) {
        if (request.contains("status") && request.value("time").toDouble() >= m_started)
            found << request;
    }
    return found;
}

// "Key" goes back to the server as it came: a preset or trace whose key
// would become another number is not offered at all.
void TestHostileIds::keysWithoutIntFormNotOffered()
{
    const DevicePtr camera = m_server->deviceController()->deviceMap().value(slashedCamera);
    QVERIFY(camera);
    QCOMPARE(camera->presets().size(), 1);
    QCOMPARE(camera->presets().first().key, 3);
    QCOMPARE(camera->presets().first().value, QString("Dock"));
    QCOMPARE(camera->traces().size(), 1);
    QCOMPARE(camera->traces().first().key, 4);
}

void TestHostileIds::userCommandStaysOneSegment()
{
    DeviceController *devices = m_server->deviceController();
    QSignalSpy executed(devices, &DeviceController::commandExecuted);
    QVERIFY(devices->executeCommand(climbingCommand));
    QTRY_COMPARE_WITH_TIMEOUT(executed.size(), 1, 30000);
    QCOMPARE(executed.first(), (QList<QVariant>{climbingCommand, true}));
    const QList<QJsonObject> sent = answeredSince(root + QStringLiteral("usercommands/") + climbingCommand);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("rawPath").toString(), QString("/VorlanFacade/usercommands/uc%2F..%2F..%2Fx"));
    QCOMPARE(sent.first().value("status").toInt(), 200);
}

// A "/" in a camera's id no longer makes it unusable: every command reaches
// the camera, and a preset is called by the key the server gave.
void TestHostileIds::cameraStaysOneSegment()
{
    DeviceController *devices = m_server->deviceController();
    QSignalSpy executed(devices, &DeviceController::deviceCommandExecuted);
    QVERIFY(devices->executeDeviceCommand(slashedCamera, PtzDirectionLeft, QVariant()));
    QVERIFY(devices->executeDeviceCommand(slashedCamera, PtzDirectionChosePreset,
                                          devices->deviceMap().value(slashedCamera)->presets().first().key));
    QTRY_COMPARE_WITH_TIMEOUT(executed.size(), 2, 30000);
    QCOMPARE(executed.at(0), (QList<QVariant>{slashedCamera, int(PtzDirectionLeft), true}));
    QCOMPARE(executed.at(1), (QList<QVariant>{slashedCamera, int(PtzDirectionChosePreset), true}));
    const QList<QJsonObject> sent = answeredSince(root + QStringLiteral("camera/") + slashedCamera);
    QCOMPARE(sent.size(), 2);
    for (const QJsonObject &request : sent)
        QCOMPARE(request.value("rawPath").toString(), QString("/VorlanFacade/camera/cam%2Fslash"));
    QCOMPARE(sent.at(1).value("query").toObject().value("param").toString(), QString("3"));
}

// A command and a camera named "." and "..": the calls are taken and fail
// with their text, which each keeps as its reason, and nothing goes out; a
// request made after them is the first the server sees.
void TestHostileIds::dotIdsNeverSent()
{
    DeviceController *devices = m_server->deviceController();
    QSignalSpy commands(devices, &DeviceController::commandExecuted);
    QSignalSpy cameraCommands(devices, &DeviceController::deviceCommandExecuted);
    QVERIFY(devices->executeCommand(QStringLiteral(".")));
    QVERIFY(devices->executeDeviceCommand(QStringLiteral(".."), PtzDirectionLeft, QVariant()));
    QTRY_COMPARE_WITH_TIMEOUT(commands.size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(cameraCommands.size(), 1, 30000);
    QCOMPARE(commands.first(), (QList<QVariant>{".", false}));
    QCOMPARE(cameraCommands.first(), (QList<QVariant>{"..", int(PtzDirectionLeft), false}));
    // Each failure keeps the client's own reason: nothing reached the server.
    const QString notSent = QStringLiteral("The request was not sent: an id in its path is empty, \".\" or \"..\"");
    QCOMPARE(devices->lastFailure(QStringLiteral(".")), notSent);
    QCOMPARE(devices->lastFailure(QStringLiteral("..")), notSent);

    QSignalSpy executed(devices, &DeviceController::commandExecuted);
    QVERIFY(devices->executeCommand(climbingCommand));
    QTRY_COMPARE_WITH_TIMEOUT(executed.size(), 1, 30000);
    const QList<QJsonObject> sent = requestsSince(*m_sim, m_logMark);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("rawPath").toString(), QString("/VorlanFacade/usercommands/uc%2F..%2F..%2Fx"));
}

// Records, recording bitmaps, fragments and days of a computer and a record
// whose ids hold "/" and "..".
void TestHostileIds::archiveIdsStayOneSegment()
{
    PlaybackController *playback = m_server->playbackController();
    QSignalSpy records(playback, &PlaybackController::recordsPulled);
    playback->pullRecords(climbingComputer);
    QTRY_COMPARE_WITH_TIMEOUT(records.size(), 1, 30000);
    QCOMPARE(records.first(), (QList<QVariant>{climbingComputer, true}));
    QVERIFY(playback->record(slashedRecord));

    const QDateTime to = QDateTime::currentDateTime();
    const QDateTime from = to.addDays(-3);
    QSignalSpy pulled(playback, qOverload<bool>(&PlaybackController::fragmentsPulled));
    playback->pullFragments(climbingComputer, from, to);
    QTRY_COMPARE_WITH_TIMEOUT(pulled.size(), 1, 30000);
    QCOMPARE(pulled.first().first().toBool(), true);
    QSignalSpy days(playback, &PlaybackController::recordsOnDaysPulled);
    playback->pullRecordsOnDays({slashedRecord}, from, to);
    QTRY_COMPARE_WITH_TIMEOUT(days.size(), 1, 30000);
    QVERIFY(!playback->recordsOnDays().isEmpty());

    const QString computer = QStringLiteral("/VorlanFacade/node%2F..%2Fx/");
    const QString record = computer + QStringLiteral("rec-cam%2Fslash/");
    const QList<QPair<QString, QString>> expected{
        {root + climbingComputer + QStringLiteral("/records"), computer + QStringLiteral("records")},
        {root + climbingComputer + QLatin1Char('/') + slashedRecord + QStringLiteral("/fragments"),
         record + QStringLiteral("fragments")},
        {root + climbingComputer + QLatin1Char('/') + slashedRecord + QStringLiteral("/RecordingsOnDays"),
         record + QStringLiteral("RecordingsOnDays")}};
    for (const auto &path : expected) {
        const QList<QJsonObject> sent = answeredSince(path.first);
        QVERIFY2(!sent.isEmpty(), qPrintable(path.first));
        for (const QJsonObject &request : sent) {
            QCOMPARE(request.value("rawPath").toString(), path.second);
            QCOMPARE(request.value("status").toInt(), 200);
        }
    }
}

void TestHostileIds::journalComputerStaysOneSegment()
{
    vorlan::Api *api = vorlan::Api::instance();
    QSignalSpy finished(api, &core::Api::finished);
    Journal::ComputerRequest query(climbingComputer, QDateTime::currentDateTime().addDays(-1),
                                   QDateTime::currentDateTime(), QString(), QVariantList());
    query.pull(m_server->id());
    const int id = query.getRequestId();
    QVERIFY(id >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(finished.cbegin(), finished.cend(),
                                         [id](const QList<QVariant> &args) { return args.at(0).toInt() == id; }),
                             30000);
    const QVariantMap reply = api->getResult(id).toMap();
    QVERIFY(reply.contains("Results"));
    const QList<QJsonObject> sent = answeredSince(root + climbingComputer + QStringLiteral("/journal"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("rawPath").toString(), QString("/VorlanFacade/node%2F..%2Fx/journal"));
    QCOMPARE(sent.first().value("status").toInt(), 200);
}

QTEST_MAIN(TestHostileIds)
#include "tst_hostileids.moc"
