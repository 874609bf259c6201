// An archive server that answers with what it should not: replay replies
// that are no JSON string, a pool deletion that reports an error with status
// 200, replies far larger than their kind needs, pool ids that would climb
// out of the API root, and error bodies that must not reach the log whole.
#include "datafixture.h"
#include "simulatorprocess.h"

#include "core/common/configuration.h"
#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/vorlanapi.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace DataFixture;

namespace {
const char *const replayPath = "/VorlanFacade/replay";
const char *const portalPage = "<html><body>Please log in to the network</body></html>";

QStringList capturedMessages;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    capturedMessages << text;
    previousHandler(type, context, text);
}

void answerText(SimulatorProcess &sim, const QString &method, const QString &path, const QString &body,
                int status = 200)
{
    sim.control("POST", "faults/path", QJsonObject{{"path", path}, {"method", method}, {"status", status},
                                                    {"body", body}});
}

// Valid JSON of about `bytes` bytes: a list of short texts.
QString jsonListOf(int bytes)
{
    const QString element = QStringLiteral("\"0123456789abcdef\",");
    return QLatin1Char('[') + element.repeated(bytes / element.size()) + QStringLiteral("\"end\"]");
}
} // namespace

class TestArchiveHardening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void poolIdMustBeJsonString();
    void lookupsMustBeJsonStrings();
    void availabilityFollowsTheOutcome_data();
    void availabilityFollowsTheOutcome();
    void poolDeletionReportingError_data();
    void poolDeletionReportingError();
    void oversizedRecordsFail();
    void oversizedBitmapsFallBack();
    void unreadableBitmapFallsBack();
    void oversizedPoolIdFails();
    void poolIdIsOneSegment_data();
    void poolIdIsOneSegment();
    void errorBodyLoggedShort();

private:
    // A pool on the simulator, made the normal way.
    QString makePool();

    SimulatorProcess *m_sim = nullptr;
    MediaServerPtr m_server;
    PlaybackController *m_playback = nullptr;
};

void TestArchiveHardening::initTestCase()
{
    loadSettings(QStringLiteral("tst_archivehardening"));
    m_sim = new SimulatorProcess(this);
    m_server = startAndOpen(m_sim);
    QVERIFY(m_server);
    m_playback = m_server->playbackController();
}

void TestArchiveHardening::cleanupTestCase()
{
    m_server.clear();
    closeAllServers();
}

void TestArchiveHardening::cleanup()
{
    m_sim->clearFaults();
    m_playback->resetPoolId();
}

QString TestArchiveHardening::makePool()
{
    QSignalSpy created(m_playback, &PlaybackController::replayPoolCreated);
    m_playback->resetPoolId();
    m_playback->createReplayPool();
    if (!created.wait(10000) || !created.first().first().toBool())
        return QString();
    return m_playback->poolId();
}

void TestArchiveHardening::poolIdMustBeJsonString()
{
    answerText(*m_sim, "POST", replayPath, portalPage);
    QSignalSpy created(m_playback, &PlaybackController::replayPoolCreated);
    m_playback->createReplayPool();
    QTRY_COMPARE(created.count(), 1);
    QCOMPARE(created.first().first().toBool(), false);
    QVERIFY(m_playback->poolId().isEmpty());
}

void TestArchiveHardening::lookupsMustBeJsonStrings()
{
    const QString pool = makePool();
    QVERIFY(!pool.isEmpty());
    const QString closestNext = QStringLiteral("/VorlanFacade/replay/%1/getfragmenttime/ClosestNext").arg(pool);
    const QString closestPrev = QStringLiteral("/VorlanFacade/replay/%1/getfragmenttime/ClosestPrevious").arg(pool);
    const QString time = QStringLiteral("/VorlanFacade/replay/%1/time").arg(pool);

    // A page instead of a time is no sign of fragments.
    QSignalSpy available(m_playback, &PlaybackController::fragmentsAvailable);
    answerText(*m_sim, "POST", closestNext, portalPage);
    m_playback->checkFragmentsAvailable();
    QTRY_COMPARE(available.count(), 1);
    QCOMPARE(available.last().first().toBool(), false);
    QVERIFY(!m_playback->isFragmentsAvailable());

    // With the look-up working, a page in its place is a failed look-up.
    answerText(*m_sim, "POST", closestNext, QStringLiteral("\"2026-01-02T03:04:05.000\""));
    m_playback->checkFragmentsAvailable();
    QTRY_COMPARE(available.count(), 2);
    QCOMPARE(available.last().first().toBool(), true);
    QSignalSpy nextRecv(m_playback, &PlaybackController::nextFragmentRecv);
    QSignalSpy prevRecv(m_playback, &PlaybackController::prevFragmentRecv);
    answerText(*m_sim, "POST", closestNext, portalPage);
    answerText(*m_sim, "POST", closestPrev, QStringLiteral("2026-01-02T03:04:05"));
    QVERIFY(m_playback->nextFragment());
    QVERIFY(m_playback->prevFragment());
    QTRY_COMPARE(nextRecv.count(), 1);
    QTRY_COMPARE(prevRecv.count(), 1);
    QCOMPARE(nextRecv.first(), (QVariantList{false, QString()}));
    QCOMPARE(prevRecv.first(), (QVariantList{false, QString()}));

    // A page as the pool's time leaves the known time.
    QSignalSpy timeGot(m_playback, &PlaybackController::replayTimeGot);
    m_playback->getReplayTime();
    QTRY_COMPARE(timeGot.count(), 1);
    const QDateTime known = m_playback->replayTime();
    QVERIFY(known.isValid());
    answerText(*m_sim, "GET", time, portalPage);
    m_playback->getReplayTime();
    QTRY_COMPARE(timeGot.count(), 2);
    QCOMPARE(m_playback->replayTime(), known);
}

void TestArchiveHardening::availabilityFollowsTheOutcome_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("available");
    // A server with no fragment after the pool's time may say nothing: the
    // look-ups still work, and must not stay refused for the whole run.
    QTest::newRow("200, empty") << 200 << QString() << true;
    QTest::newRow("200, empty string") << 200 << QStringLiteral("\"\"") << true;
    QTest::newRow("200, a time") << 200 << QStringLiteral("\"2026-01-02T03:04:05.000\"") << true;
    QTest::newRow("200, an error") << 200 << QStringLiteral("{\"error\": \"index rebuilding\"}") << false;
    QTest::newRow("404") << 404 << QStringLiteral("{\"error\": \"no recorded fragment\"}") << false;
}

void TestArchiveHardening::availabilityFollowsTheOutcome()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(bool, available);
    const QString pool = makePool();
    QVERIFY(!pool.isEmpty());
    answerText(*m_sim, "POST", QStringLiteral("/VorlanFacade/replay/%1/getfragmenttime/ClosestNext").arg(pool), body,
               status);
    QSignalSpy checked(m_playback, &PlaybackController::fragmentsAvailable);
    m_playback->checkFragmentsAvailable();
    QTRY_COMPARE(checked.count(), 1);
    QCOMPARE(checked.first().first().toBool(), available);
    QCOMPARE(m_playback->isFragmentsAvailable(), available);
    QCOMPARE(m_playback->nextFragment(), available);
}

void TestArchiveHardening::poolDeletionReportingError_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("errorObject");
    QTest::newRow("error object") << "pool is in use" << true;
    QTest::newRow("portal page") << portalPage << false;
}

void TestArchiveHardening::poolDeletionReportingError()
{
    QFETCH(QString, body);
    QFETCH(bool, errorObject);
    const QString pool = makePool();
    QVERIFY(!pool.isEmpty());
    const QString path = QStringLiteral("/VorlanFacade/replay/%1").arg(pool);
    if (errorObject)
        failPath(*m_sim, "DELETE", path, 200, body);
    else
        answerText(*m_sim, "DELETE", path, body);

    QSignalSpy destroyed(m_playback, &PlaybackController::replayPoolDestroyed);
    m_playback->desproyReplayPool();
    QTRY_COMPARE(destroyed.count(), 1);
    QCOMPARE(destroyed.first().first().toBool(), false);
    QCOMPARE(m_playback->poolId(), pool);

    // Once the server really deletes it, the id goes.
    m_sim->clearFaults();
    m_playback->desproyReplayPool();
    QTRY_COMPARE(destroyed.count(), 2);
    QCOMPARE(destroyed.last().first().toBool(), true);
    QVERIFY(m_playback->poolId().isEmpty());
}

void TestArchiveHardening::oversizedRecordsFail()
{
    QSignalSpy pulled(m_playback, &PlaybackController::recordsPulled);
    answerText(*m_sim, "GET", "/VorlanFacade/node-2/records", jsonListOf(int(vorlan::Api::listReplyLimit) + 4096));
    m_playback->pullRecords("node-2");
    QTRY_VERIFY_WITH_TIMEOUT(!pulled.isEmpty(), 30000);
    QCOMPARE(pulled.first(), (QVariantList{"node-2", false}));

    // A list of normal size still passes.
    m_sim->clearFaults();
    m_playback->pullRecords("node-2");
    QTRY_COMPARE(pulled.count(), 2);
    QCOMPARE(pulled.last(), (QVariantList{"node-2", true}));
}

// Recording bitmaps of three records need a few kilobytes; a reply of
// 200 KB is refused, and the fragment lists are asked for instead.
void TestArchiveHardening::oversizedBitmapsFallBack()
{
    QSignalSpy pulled(m_playback, &PlaybackController::recordsPulled);
    m_playback->pullRecords("node-1");
    QTRY_COMPARE(pulled.count(), 1);
    QVERIFY(pulled.first().at(1).toBool());

    const QString bitmap = QString(200 * 1024, QLatin1Char('A'));
    const QJsonArray reply{QJsonObject{{"SourceId", "rec-cam-1"}, {"Base64BitMap", bitmap}}};
    answerPath(*m_sim, "POST", "/VorlanFacade/node-1/rec-cam-1/fragments", reply);
    const int mark = logMark(*m_sim);
    QSignalSpy done(m_playback, QOverload<bool>::of(&PlaybackController::fragmentsPulled));
    m_playback->pullFragments("node-1", QDateTime::currentDateTime().addSecs(-3600), QDateTime::currentDateTime());
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 20000);
    QVERIFY(m_playback->record("rec-cam-1")->fragmentsImg().isEmpty());
    const QList<QJsonObject> lists = requestsSince(*m_sim, mark, "/VorlanFacade/node-1/rec-cam-1/fragments");
    QVERIFY(lists.size() >= 2);
    QCOMPARE(lists.first().value("method").toString(), QString("POST"));
    QCOMPARE(lists.last().value("method").toString(), QString("GET"));
}

// A bitmap that is not Base64 would paint an empty strip, as if nothing
// were recorded: that record's fragment list is asked for instead, while a
// readable bitmap of the same reply stays.
void TestArchiveHardening::unreadableBitmapFallsBack()
{
    QSignalSpy pulled(m_playback, &PlaybackController::recordsPulled);
    m_playback->pullRecords("node-1");
    QTRY_COMPARE(pulled.count(), 1);
    QVERIFY(pulled.first().at(1).toBool());

    const QJsonArray reply{QJsonObject{{"SourceId", "rec-cam-1"}, {"Base64BitMap", "not*base64!"}},
                           QJsonObject{{"SourceId", "rec-cam-2"}, {"Base64BitMap", "AQ=="}}};
    answerPath(*m_sim, "POST", "/VorlanFacade/node-1/rec-cam-1/fragments", reply);
    const int mark = logMark(*m_sim);
    QSignalSpy done(m_playback, QOverload<bool>::of(&PlaybackController::fragmentsPulled));
    const QDateTime now = QDateTime::currentDateTime();
    m_playback->pullFragments("node-1", now.addSecs(-3600), now);
    QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), 20000);
    QCOMPARE(done.last().first().toBool(), true);
    // The simulator records up to now: the list holds the last hour.
    QVERIFY(!m_playback->record("rec-cam-1")->fragments().isEmpty());
    QCOMPARE(m_playback->record("rec-cam-2")->fragmentsImg().size(), 8);
    QStringList asked;
    for (const QJsonObject &request : requestsSince(*m_sim, mark)) {
        if (request.value("path").toString().endsWith("/fragments"))
            asked << request.value("method").toString() + ' ' + request.value("path").toString();
    }
    QCOMPARE(asked, (QStringList{"POST /VorlanFacade/node-1/rec-cam-1/fragments",
                                 "GET /VorlanFacade/node-1/rec-cam-1/fragments"}));
}

void TestArchiveHardening::oversizedPoolIdFails()
{
    answerText(*m_sim, "POST", replayPath, QLatin1Char('"') + QString(64 * 1024, QLatin1Char('p')) + QLatin1Char('"'));
    QSignalSpy created(m_playback, &PlaybackController::replayPoolCreated);
    m_playback->createReplayPool();
    QTRY_COMPARE(created.count(), 1);
    QCOMPARE(created.first().first().toBool(), false);
    QVERIFY(m_playback->poolId().isEmpty());
    // Said as it happened: the server did answer.
    QCOMPARE(m_playback->errorString(), QString("the reply was larger than 4096 bytes"));
}

void TestArchiveHardening::poolIdIsOneSegment_data()
{
    QTest::addColumn<QString>("poolId");
    QTest::addColumn<QString>("poolPath"); // raw path of the pool; empty: nothing sent
    QTest::newRow("climbing") << "../../x" << "/VorlanFacade/replay/..%2F..%2Fx";
    QTest::newRow("slash and percent") << "p/1%2" << "/VorlanFacade/replay/p%2F1%252";
    QTest::newRow("two dots") << ".." << QString();
}

// The pool id of the server is one segment of every replay request; one
// that is only dots fails each request without sending it.
void TestArchiveHardening::poolIdIsOneSegment()
{
    QFETCH(QString, poolId);
    QFETCH(QString, poolPath);
    answerText(*m_sim, "POST", replayPath, QLatin1Char('"') + poolId + QLatin1Char('"'));
    QSignalSpy created(m_playback, &PlaybackController::replayPoolCreated);
    m_playback->createReplayPool();
    QTRY_COMPARE(created.count(), 1);
    QCOMPARE(m_playback->poolId(), poolId);
    const int mark = logMark(*m_sim);
    QSignalSpy timeGot(m_playback, &PlaybackController::replayTimeGot);
    QSignalSpy destroyed(m_playback, &PlaybackController::replayPoolDestroyed);
    m_playback->getReplayTime();
    m_playback->desproyReplayPool();
    QTRY_COMPARE(timeGot.count(), 1);
    QTRY_COMPARE(destroyed.count(), 1);
    QStringList sent;
    for (const QJsonObject &request : requestsSince(*m_sim, mark))
        sent << request.value("method").toString() + QLatin1Char(' ') + request.value("rawPath").toString();
    const QStringList expected =
        poolPath.isEmpty() ? QStringList() : QStringList{"GET " + poolPath + "/time", "DELETE " + poolPath};
    QCOMPARE(sent, expected);
}

void TestArchiveHardening::errorBodyLoggedShort()
{
    // 100 KB of server text with line breaks that would forge log lines.
    const QString body = QStringLiteral("fault\nFORGED LOG LINE\r\n").repeated(4000);
    answerText(*m_sim, "GET", "/VorlanFacade/node-2/records", body, 500);
    capturedMessages.clear();
    previousHandler = qInstallMessageHandler(captureMessage);
    QSignalSpy pulled(m_playback, &PlaybackController::recordsPulled);
    m_playback->pullRecords("node-2");
    const bool reported = pulled.wait(10000);
    qInstallMessageHandler(previousHandler);
    QVERIFY(reported);
    QCOMPARE(pulled.first(), (QVariantList{"node-2", false}));

    QString failure;
    for (const QString &message : qAsConst(capturedMessages)) {
        QVERIFY2(message.size() < 1000, qPrintable(message.left(300)));
        QVERIFY2(!message.contains(QLatin1Char('\n')), qPrintable(message.left(300)));
        if (message.contains(QLatin1String("failed")))
            failure = message;
    }
    QVERIFY2(failure.contains(QStringLiteral("(%1 bytes)").arg(body.toUtf8().size())), qPrintable(failure));
    QVERIFY2(failure.contains(QLatin1String("fault\\nFORGED LOG LINE\\r\\n")), qPrintable(failure));
}

QTEST_MAIN(TestArchiveHardening)
#include "tst_archivehardening.moc"
