#include "video/view/channelviewcontroller.h"
#include "video/view/playbackviewcontroller.h"

#include "video/core/channelcontroller.h"
#include "video/core/decompresscontroller.h"

#include "video/core/decompressthread.h"
#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/videoapplication.h"
#include "video/core/vorlanapi.h"

#include "core/common/configuration.h"

#include "../data/datafixture.h"
#include "simulatorprocess.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

namespace {

const char PoolPath[] = "/VorlanFacade/replay";
const char NextFragmentRule[] = "/VorlanFacade/replay/[^/]+/getfragmenttime/ClosestNext";

// How the player names a source of one server.
QString sourceKey(int serverId, const QString &recordId)
{
    return QString::number(serverId) + '/' + recordId;
}

QString iso(const QDateTime &time)
{
    return time.toString(Qt::ISODateWithMs);
}

} // namespace

// The archive player over two simulator servers: switching it on, the
// archived sources, the replay controls and the timeline update.
class TestPlaybackView : public QObject
{
    Q_OBJECT

private:
    SimulatorProcess m_simA;
    SimulatorProcess m_simB;
    MediaServerPtr m_a;
    MediaServerPtr m_b;
    PlaybackViewController *m_player = nullptr;
    QDateTime m_position;
    int m_replyTimeout = 0;
    qint64 m_rateFloor = 0;
    int m_rateWindow = 0;

    static void setPosition(const QDateTime &position)
    {
        Configuration::instance()->getParam(QStringLiteral("View.LastPlayer.Pos"))->setValueAsVariant(iso(position));
    }

    // The "time" of each replay-time request on `sim` since the mark.
    static QList<QDateTime> replayTimes(const SimulatorProcess &sim, int mark, int count)
    {
        QList<QDateTime> times;
        const QList<QJsonObject> requests = DataFixture::waitForRequests(sim, mark, QString(), count);
        for (const QJsonObject &request : requests) {
            if (request.value("method").toString() == "PUT" && request.value("path").toString().endsWith("/time"))
                times << QDateTime::fromString(DataFixture::itemValue(request, "time"), Qt::ISODateWithMs);
        }
        return times;
    }

    static int requestsTo(const SimulatorProcess &sim, int mark, const QString &method, const QString &pathEnd)
    {
        int count = 0;
        for (const QJsonObject &request : DataFixture::requestsSince(sim, mark)) {
            if (request.value("method").toString() == method && request.value("path").toString().endsWith(pathEnd))
                ++count;
        }
        return count;
    }

    // The media sockets on which `sim` was asked for a replay stream since
    // the mark (of that pool, when one is given), in order.
    static QStringList askedSockets(const SimulatorProcess &sim, int mark, const QString &pool = QString())
    {
        QStringList asked;
        for (const QJsonObject &request : DataFixture::requestsSince(sim, mark)) {
            const QString path = request.value("path").toString();
            if (request.value("method").toString() == "POST" && path.section('/', 3, 3) == "replay"
                && (pool.isEmpty() || path.section('/', 4, 4) == pool))
                asked << path.section('/', 2, 2);
        }
        return asked;
    }

    // The media connections of `sim` that carry no stream and on which no
    // stream was asked for since the mark.
    static QStringList unaskedSockets(SimulatorProcess &sim, int mark)
    {
        QStringList sockets = sim.socketsWithoutStream();
        for (const QString &socket : askedSockets(sim, mark))
            sockets.removeAll(socket);
        return sockets;
    }

    void answerNextFragment(SimulatorProcess &sim, const QDateTime &time)
    {
        sim.control("POST", "faults/path",
                    QJsonObject{{"path", NextFragmentRule}, {"regex", true}, {"method", "POST"}, {"json", iso(time)}});
    }

    // The requests on `sim` since the mark whose path holds `part`.
    static QList<QJsonObject> requestsHolding(const SimulatorProcess &sim, int mark, const QString &part)
    {
        QList<QJsonObject> found;
        for (const QJsonObject &request : DataFixture::requestsSince(sim, mark)) {
            if (request.value("path").toString().contains(part))
                found << request;
        }
        return found;
    }

    void switchOn()
    {
        if (m_player->isInitialized())
            return;
        QSignalSpy on(m_player, &PlaybackViewController::onPlayer);
        m_player->playerOn();
        QTRY_VERIFY_WITH_TIMEOUT(!on.isEmpty(), 30000);
        QCOMPARE(on.last().first(), QVariant(true));
    }

    // rec-cam-1 of B in an archive channel, playing from ten minutes ago
    // until its first frames are decoded.
    void playOnB(ChannelViewController &channels, int *id)
    {
        *id = channels.open("rec-cam-1", ChannelViewController::TypeCamera, ChannelViewController::TranslationArchive,
                            m_b->id());
        QVERIFY(*id >= 0);
        m_player->play(iso(QDateTime::currentDateTime().addSecs(-600)));
        m_player->setSpeed(100);
        bool found = false;
        QTRY_VERIFY_WITH_TIMEOUT(m_b->decompressController()->buffSize("rec-cam-1", found) > 0, 30000);
    }

    // Both servers open, the player on with a pool on each, and the chain
    // of a server that opened again has had its answers: its last step, the
    // fragment check on the new pool, has reached the server.
    void settle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(m_a->state() == MediaServer::Active && m_b->state() == MediaServer::Active, 30000);
        switchOn();
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_a->playbackController()->poolId().isEmpty() && !m_b->playbackController()->poolId().isEmpty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(
            !requestsHolding(m_simA, 0, m_a->playbackController()->poolId() + "/getfragmenttime/").isEmpty()
                && !requestsHolding(m_simB, 0, m_b->playbackController()->poolId() + "/getfragmenttime/").isEmpty(),
            30000);
        QTest::qWait(300);
    }

    // Every listed source (of one server, or of all: -1) has its picture
    // with the server its entry names.
    bool everySourcePainted(int serverId = -1)
    {
        for (const QVariant &item : m_player->devices()) {
            const QVariantMap entry = item.toMap();
            if (serverId >= 0 && entry.value("serverId").toInt() != serverId)
                continue;
            const MediaServerPtr server = VideoApplication::instance()->server(entry.value("serverId").toInt());
            if (!server || server->playbackController()->line(entry.value("id").toString()).size() != QSize(3000, 24))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        DataFixture::loadSettings(QStringLiteral("liveview_playback"));
        DecompressThread::registerSizeSettings();
        vorlan::Api *api = vorlan::Api::instance();
        m_replyTimeout = api->replyTimeout();
        m_rateFloor = api->replyRateFloor();
        m_rateWindow = api->replyRateWindow();
        m_a = DataFixture::startAndOpen(&m_simA);
        m_b = DataFixture::startAndOpen(&m_simB);
        QVERIFY(m_a && m_b);
        m_player = new PlaybackViewController();
        // Two days back, so that recordings lie ahead of the pool's time.
        m_position = QDateTime::currentDateTime().addDays(-2);
        setPosition(m_position);
    }

    void cleanup()
    {
        m_simA.clearFaults();
        m_simB.clearFaults();
        vorlan::Api::instance()->setReplyTimeout(m_replyTimeout);
        vorlan::Api::instance()->setReplyRateFloor(m_rateFloor, m_rateWindow);
    }

    void cleanupTestCase()
    {
        delete m_player;
        DataFixture::closeAllServers();
    }

    // The first server's pool fails: only the second is checked, and the
    // list holds every record either way.
    void playerOnWithFailingPool()
    {
        DataFixture::failPath(m_simA, "POST", PoolPath);
        int markA = DataFixture::logMark(m_simA);
        const int markB = DataFixture::logMark(m_simB);
        QSignalSpy on(m_player, &PlaybackViewController::onPlayer);
        m_player->playerOn(-1);
        QVERIFY(on.wait(20000));
        QCOMPARE(on.first().first(), QVariant(true));
        QVERIFY(m_player->isInitialized());
        QVERIFY(m_player->isFragmentsAvailable());
        QVERIFY(m_a->playbackController()->poolId().isEmpty());
        QVERIFY(!m_b->playbackController()->poolId().isEmpty());
        QCOMPARE(requestsTo(m_simA, markA, "POST", "getfragmenttime/ClosestNext"), 0);
        QCOMPARE(requestsTo(m_simB, markB, "POST", "getfragmenttime/ClosestNext"), 1);
        QCOMPARE(requestsTo(m_simA, markA, "GET", "/records"), 2);
        // The failure is told apart from an empty result, with its text.
        QVERIFY2(m_player->errorString().contains("refused by test"), qPrintable(m_player->errorString()));

        // Both servers know the same record ids: each server's sources are
        // listed, under their own server.
        const QVariantList all = m_player->devices();
        QCOMPARE(all.size(), 12);
        QSet<QString> listed;
        for (const QVariant &item : all) {
            const QVariantMap entry = item.toMap();
            QVERIFY(entry.value("serverId").toInt() == m_a->id() || entry.value("serverId").toInt() == m_b->id());
            listed << sourceKey(entry.value("serverId").toInt(), entry.value("id").toString());
            QCOMPARE(entry.value("srcType").toString(), QStringLiteral("archive"));
            QCOMPARE(entry.value("sectionTitle"), entry.value("computer"));
            QCOMPARE(entry.value("fav"), entry.value("computer"));
        }
        QCOMPARE(listed.size(), 12);
        QCOMPARE(m_player->device("rec-cam-1", m_a->id()).toMap().value("serverId").toInt(), m_a->id());
        QCOMPARE(m_player->device("rec-cam-1", m_b->id()).toMap().value("serverId").toInt(), m_b->id());
        QCOMPARE(all.first().toMap().value("type").toString(), QStringLiteral("camera"));
        QCOMPARE(all.last().toMap().value("type").toString(), QStringLiteral("microphone"));

        // Asked again, only the server without a pool runs the chain.
        cleanup();
        on.clear();
        m_player->playerOn();
        QVERIFY(on.wait(20000));
        QCOMPARE(on.first().first(), QVariant(true));
        QVERIFY(!m_a->playbackController()->poolId().isEmpty());
        QCOMPARE(m_player->errorString(), QString());
        // With nothing to do the chain still ends, and sends nothing.
        on.clear();
        markA = DataFixture::logMark(m_simA);
        m_player->playerOn();
        QCOMPARE(on.size(), 1);
        QCOMPARE(on.first().first(), QVariant(true));
        QVERIFY(m_player->isInitialized());
        QTest::qWait(200);
        QCOMPARE(DataFixture::requestsSince(m_simA, markA).size(), 0);

        // Off drops every pool; on again makes them anew.
        m_player->playerOff();
        QTRY_VERIFY(m_a->playbackController()->poolId().isEmpty() && m_b->playbackController()->poolId().isEmpty());
        m_player->playerOn();
        QVERIFY(on.wait(20000));
        QVERIFY(m_player->isInitialized());
    }

    void sourceQueries()
    {
        QCOMPARE(m_player->devices(QString(), 4), QVariantList());
        QCOMPARE(m_player->devices(QString(), 8), QVariantList());
        QCOMPARE(m_player->devices(QString(), 3), m_player->devices());
        // Four cameras on each server.
        QCOMPARE(m_player->devices(QString(), 1).size(), 8);
        const QVariantList found = m_player->devices(QStringLiteral("ENTRANCE"), 0);
        QVERIFY(!found.isEmpty());
        for (const QVariant &item : found)
            QVERIFY(item.toMap().value("name").toString().toLower().contains("entrance"));
        QCOMPARE(m_player->devices(QStringLiteral("no such name")), QVariantList());
        QCOMPARE(m_player->deviceBySource("cam-1").toMap().value("id").toString(), QStringLiteral("rec-cam-1"));
        QCOMPARE(m_player->device("rec-mic-1").toMap().value("type").toString(), QStringLiteral("microphone"));
        QCOMPARE(m_player->device("rec-cam-1", m_b->id()).toMap().value("id").toString(), QStringLiteral("rec-cam-1"));
        QVERIFY(!m_player->device("rec-none").isValid());
        QVERIFY(!m_player->device("rec-cam-1", 4711).isValid());
        QVERIFY(!m_player->deviceBySource("cam-none").isValid());

        m_player->ignoreSections(true);
        for (const QVariant &item : m_player->devices())
            QCOMPARE(item.toMap().value("sectionTitle").toString(), QStringLiteral("Devices"));
        m_player->ignoreSections(false);
        QCOMPARE(m_player->devices().first().toMap().value("sectionTitle").toString(), QStringLiteral("node-1"));
    }

    void speedLadder_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QList<double>>("speeds");
        QTest::newRow("up to the top") << "uuuuuu" << QList<double>{200, 400, 800, 1600, 3200, 3200};
        QTest::newRow("down to the bottom")
            << "dddddddddddd"
            << QList<double>{50, 25, 0, -25, -50, -100, -200, -400, -800, -1600, -3200, -3200};
        QTest::newRow("through zero both ways") << "ddduuu" << QList<double>{50, 25, 0, 25, 50, 100};
        QTest::newRow("up from -25") << "ddddu" << QList<double>{50, 25, 0, -25, 0};
    }

    void speedLadder()
    {
        QFETCH(QString, steps);
        QFETCH(QList<double>, speeds);
        PlaybackViewController player;
        QSignalSpy changed(&player, &PlaybackViewController::speedChanged);
        int expectedSignals = 0;
        double previous = player.currentSpeed().toDouble();
        QCOMPARE(previous, 100.0);
        for (int i = 0; i < steps.size(); ++i) {
            steps.at(i) == 'u' ? player.upSpeed() : player.downSpeed();
            QCOMPARE(player.currentSpeed().toDouble(), speeds.at(i));
            expectedSignals += speeds.at(i) != previous ? 1 : 0;
            previous = speeds.at(i);
        }
        QCOMPARE(changed.size(), expectedSignals);
        QCOMPARE(player.normalSpeed(), QVariant(100));
    }

    void speedGoesToEveryActiveServer()
    {
        const int markA = DataFixture::logMark(m_simA);
        const int markB = DataFixture::logMark(m_simB);
        QSignalSpy started(m_player, &PlaybackViewController::playStarted);
        QSignalSpy stopped(m_player, &PlaybackViewController::playStopped);
        m_player->upSpeed();
        m_player->setSpeed(50);
        QCOMPARE(started.size(), 1);
        QVERIFY(m_player->isPlaying());
        QCOMPARE(m_player->currentSpeed().toDouble(), 200.0);
        m_player->stop();
        QCOMPARE(stopped.size(), 1);
        QVERIFY(!m_player->isPlaying());
        for (const SimulatorProcess *sim : {&m_simA, &m_simB}) {
            const int mark = sim == &m_simA ? markA : markB;
            QStringList speeds;
            for (const QJsonObject &request : DataFixture::waitForRequests(*sim, mark, QString(), 2))
                speeds << DataFixture::itemValue(request, "speed");
            QCOMPARE(speeds, QStringList({"50", "0"}));
        }
        m_player->downSpeed();
    }

    // A time with an offset is that instant; one without is local time.
    void playTimeZones_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("instant");
        const QDate day(2026, 3, 1);
        QTest::newRow("UTC") << "2026-03-01T10:00:00.000Z" << QDateTime(day, QTime(10, 0), Qt::UTC);
        QTest::newRow("+01:00") << "2026-03-01T10:00:00.000+01:00" << QDateTime(day, QTime(9, 0), Qt::UTC);
        QTest::newRow("-05:30") << "2026-03-01T10:00:00.000-05:30" << QDateTime(day, QTime(15, 30), Qt::UTC);
        QTest::newRow("local") << "2026-03-01T10:00:00.000" << QDateTime(day, QTime(10, 0), Qt::LocalTime);
    }

    void playTimeZones()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, instant);
        QCOMPARE(PlaybackViewController::replayTarget(text).toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
        const int markA = DataFixture::logMark(m_simA);
        const int markB = DataFixture::logMark(m_simB);
        m_player->play(text);
        for (const QList<QDateTime> &times : {replayTimes(m_simA, markA, 1), replayTimes(m_simB, markB, 1)}) {
            QCOMPARE(times.size(), 1);
            QCOMPARE(times.first().toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
        }
    }

    // An archived source opened through the channel view plays from the
    // pool; its frames reach the server's decoder, none dropped as late.
    void archiveChannelPlays()
    {
        ChannelViewController channels;
        int id = -1;
        playOnB(channels, &id);
        QCOMPARE(m_b->decompressController()->droppedPackets("rec-cam-1"), qint64(0));
        m_player->stop();
        channels.close(id, m_b->id());
        QVERIFY(!m_b->channelController()->channel(id));
    }

    void replayTimeFromEveryServer()
    {
        QSignalSpy times(m_player, &PlaybackViewController::replayTime);
        m_player->getReplayTime();
        QTRY_COMPARE(times.size(), 2);
        for (const QList<QVariant> &signal : qAsConst(times)) {
            QVERIFY(QDateTime::fromString(signal.at(0).toString(), Qt::ISODateWithMs).isValid());
            QCOMPARE(signal.at(1), QVariant(false));
        }
    }

    // Two servers answer; the closest time after the stored position wins.
    void fragmentStepForward()
    {
        setPosition(m_position);
        const QDateTime near = m_position.addSecs(3600);
        answerNextFragment(m_simA, m_position.addSecs(7200));
        answerNextFragment(m_simB, near);
        const int markA = DataFixture::logMark(m_simA);
        QSignalSpy times(m_player, &PlaybackViewController::replayTime);
        m_player->fragmentForward({});
        QTRY_COMPARE(times.size(), 1);
        QCOMPARE(times.first().at(0).toString(), iso(near));
        QCOMPARE(times.first().at(1), QVariant(true));
        const QList<QDateTime> sent = replayTimes(m_simA, markA, 3);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().toMSecsSinceEpoch(), near.toMSecsSinceEpoch());
    }

    void fragmentStepWithoutCloserAnswerStays()
    {
        setPosition(m_position);
        answerNextFragment(m_simA, m_position);
        m_simB.control("POST", "faults/path",
                       QJsonObject{{"path", NextFragmentRule}, {"regex", true}, {"status", 404}, {"error", "none"}});
        QSignalSpy times(m_player, &PlaybackViewController::replayTime);
        m_player->fragmentForward({});
        QTRY_COMPARE(times.size(), 1);
        QCOMPARE(times.first().at(0).toString(), iso(m_position));
    }

    void recordingDays()
    {
        const int markA = DataFixture::logMark(m_simA);
        QSignalSpy pulled(m_player, &PlaybackViewController::recordsOnDaysPulled);
        const QDateTime now = QDateTime::currentDateTime();
        m_player->getRecordsOnDays(QStringList{"rec-cam-1", "rec-none"}, iso(now.addDays(-5)), iso(now));
        QTRY_COMPARE(pulled.size(), 2);
        QVERIFY(m_player->containsRecords(iso(now.addDays(-1))));
        QVERIFY(!m_player->containsRecords(iso(now.addDays(-30))));
        QCOMPARE(requestsTo(m_simA, markA, "GET", "rec-cam-1/RecordingsOnDays"), 1);
        QCOMPARE(requestsTo(m_simA, markA, "GET", "rec-none/RecordingsOnDays"), 0);
    }

    // The page names the record id of every strip, and two servers hold the
    // same ids: each server is still asked once per record.
    void recordingDaysOncePerRecordAndServer()
    {
        switchOn();
        const QStringList records{"rec-cam-1", "rec-cam-2", "rec-mic-1"};
        const int markA = DataFixture::logMark(m_simA);
        const int markB = DataFixture::logMark(m_simB);
        QSignalSpy pulled(m_player, &PlaybackViewController::recordsOnDaysPulled);
        const QDateTime now = QDateTime::currentDateTime();
        m_player->getRecordsOnDays(records + records, iso(now.addDays(-5)), iso(now));
        QTRY_COMPARE_WITH_TIMEOUT(pulled.size(), 2, 30000);
        for (const QString &record : records) {
            QCOMPARE(requestsTo(m_simA, markA, "GET", record + "/RecordingsOnDays"), 1);
            QCOMPARE(requestsTo(m_simB, markB, "GET", record + "/RecordingsOnDays"), 1);
        }
    }

    void timelineUpdate()
    {
        QSignalSpy pulled(m_player, &PlaybackViewController::fragmentsPulled);
        const QDateTime now = QDateTime::currentDateTime();
        m_player->requestFragments(iso(now.addDays(-1)), iso(now), iso(now.addDays(-1)), 600);
        QVERIFY(pulled.wait(30000));
        QVERIFY(everySourcePainted());
        QCOMPARE(m_player->devices().first().toMap().value("fragments"), QVariant(QVariantList()));
        QCOMPARE(m_player->devices().first().toMap().value("color"), QVariant(QString()));
    }

    // A newer request overtakes an older one: the update still ends once
    // with every picture in place.
    void overlappingTimelineRequests()
    {
        QSignalSpy pulled(m_player, &PlaybackViewController::fragmentsPulled);
        const QDateTime now = QDateTime::currentDateTime();
        m_player->requestFragments(iso(now.addDays(-3)), iso(now), iso(now.addDays(-3)), 600);
        m_player->requestFragments(iso(now.addDays(-2)), iso(now), iso(now.addDays(-2)), 600);
        QVERIFY(pulled.wait(30000));
        QTRY_VERIFY(everySourcePainted());
        QTest::qWait(500);
        QVERIFY(pulled.size() <= 2);
    }

    void timelineNeedsThePlayer()
    {
        PlaybackViewController player;
        QSignalSpy pulled(&player, &PlaybackViewController::fragmentsPulled);
        const QDateTime now = QDateTime::currentDateTime();
        player.requestFragments(iso(now.addDays(-1)), iso(now), iso(now.addDays(-1)), 600);
        QTest::qWait(300);
        QVERIFY(pulled.isEmpty());
    }

    // Failed recording data on one server, refused requests on the other:
    // the update goes on past both and still ends.
    void failedPullsMoveTheUpdateOn()
    {
        m_simA.control("POST", "faults/path",
                       QJsonObject{{"path", "/VorlanFacade/[^/]+/[^/]+/fragments"}, {"regex", true}, {"status", 500},
                                   {"error", "broken"}});
        QSignalSpy pulled(m_player, &PlaybackViewController::fragmentsPulled);
        const QDateTime now = QDateTime::currentDateTime();
        m_player->requestFragments(iso(now.addDays(-1)), iso(now), iso(now.addDays(-1)), 600);
        QVERIFY(pulled.wait(30000));
        // The other server's sources are all painted.
        QVERIFY(everySourcePainted(m_b->id()));

        m_simB.control("POST", "faults/keepalive", QJsonObject{{"mode", "status"}, {"status", 500}});
        QTRY_COMPARE_WITH_TIMEOUT(m_b->state(), MediaServer::Error, 20000);
        pulled.clear();
        m_player->requestFragments(iso(now.addDays(-1)), iso(now), iso(now.addDays(-1)), 600);
        QVERIFY(pulled.wait(30000));
    }
    // A timeline update and a server that opens while it waits: each chain
    // keeps to its own computers.
    void serverOpeningDuringTimelineUpdate()
    {
        settle();
        // A's recording bitmaps are held, so the update waits on A's first computer.
        vorlan::Api::instance()->setReplyTimeout(120000);
        vorlan::Api::instance()->setReplyRateFloor(m_rateFloor, 120000);
        m_simA.control("POST", "faults/path",
                       QJsonObject{{"path", "/VorlanFacade/[^/]+/[^/]+/fragments"}, {"regex", true},
                                   {"method", "POST"}, {"hang", true}});
        const int markA = DataFixture::logMark(m_simA);
        QSignalSpy pulled(m_player, &PlaybackViewController::fragmentsPulled);
        const QDateTime now = QDateTime::currentDateTime();
        m_player->requestFragments(iso(now.addDays(-1)), iso(now), iso(now.addDays(-1)), 600);
        QTRY_COMPARE_WITH_TIMEOUT(requestsHolding(m_simA, markA, "/fragments").size(), 1, 30000);

        // B loses its session and opens a new one: the player asks it for
        // the records of its own computers, each once. Its chain ends once
        // B has its new pool.
        const QString oldPool = m_b->playbackController()->poolId();
        QList<bool> rejoined;
        QObject scope;
        connect(m_player, &PlaybackViewController::onPlayer, &scope, [&](bool ok) {
            const QString pool = m_b->playbackController()->poolId();
            if (!pool.isEmpty() && pool != oldPool)
                rejoined << ok;
        });
        const int markB = DataFixture::logMark(m_simB);
        m_simB.control("POST", "sessions/expire", QJsonObject());
        QTRY_VERIFY_WITH_TIMEOUT(!rejoined.isEmpty(), 60000);
        QCOMPARE(rejoined.first(), true);
        QStringList asked;
        for (const QJsonObject &request : requestsHolding(m_simB, markB, "/records"))
            asked << request.value("path").toString();
        QCOMPARE(asked, (QStringList{"/VorlanFacade/node-1/records", "/VorlanFacade/node-2/records"}));

        // Released, the update still covers both of A's computers.
        m_simA.clearFaults();
        QTRY_VERIFY_WITH_TIMEOUT(!pulled.isEmpty(), 60000);
        QStringList bitmaps;
        for (const QJsonObject &request : requestsHolding(m_simA, markA, "/fragments"))
            bitmaps << request.value("path").toString().section('/', 2, 2);
        bitmaps.removeDuplicates();
        QCOMPARE(bitmaps, (QStringList{"node-1", "node-2"}));
        QTRY_VERIFY(everySourcePainted());
    }

    // A renderer that finishes after the source list was rebuilt must not
    // bring the old list back.
    void rendererOfAnOlderListIsDropped()
    {
        settle();
        m_player->ignoreSections(false);
        // Right after the renderer of A's first computer has started, the
        // list is rebuilt with other section titles.
        bool rebuilt = false;
        const QMetaObject::Connection rebuild = connect(
            m_a->playbackController(), QOverload<bool>::of(&PlaybackController::fragmentsPulled), this,
            [&](bool ok) {
                if (ok && !rebuilt) {
                    rebuilt = true;
                    m_player->ignoreSections(true);
                }
            });
        QSignalSpy pulled(m_player, &PlaybackViewController::fragmentsPulled);
        const QDateTime now = QDateTime::currentDateTime();
        m_player->requestFragments(iso(now.addDays(-1)), iso(now), iso(now.addDays(-1)), 600);
        QVERIFY(pulled.wait(30000));
        disconnect(rebuild);
        QVERIFY(rebuilt);
        for (const QVariant &item : m_player->devices())
            QCOMPARE(item.toMap().value("sectionTitle").toString(), QStringLiteral("Devices"));
        m_player->ignoreSections(false);
    }

    // Once the view says which strips it shows, only their computers are
    // asked and only their pictures painted; a strip that comes into view
    // later gets its picture then, and one that leaves loses it.
    void onlyShownSourcesArePainted()
    {
        settle();
        // The servers use the same record ids: a source of one is not the other's.
        const auto onA = [this](const QStringList &ids) {
            QStringList keys;
            for (const QString &id : ids)
                keys << sourceKey(m_a->id(), id);
            return keys;
        };
        m_b->playbackController()->clearLines();
        m_player->showSources(onA({"rec-cam-1"}));
        const int markA = DataFixture::logMark(m_simA);
        const int markB = DataFixture::logMark(m_simB);
        QSignalSpy pulled(m_player, &PlaybackViewController::fragmentsPulled);
        const QDateTime now = QDateTime::currentDateTime();
        m_player->requestFragments(iso(now.addDays(-1)), iso(now), iso(now.addDays(-1)), 600);
        QVERIFY(pulled.wait(30000));
        QStringList asked;
        for (const QJsonObject &request : requestsHolding(m_simA, markA, "/fragments"))
            asked << request.value("path").toString();
        QCOMPARE(asked, QStringList{"/VorlanFacade/node-1/rec-cam-1/fragments"});
        QCOMPARE(requestsHolding(m_simB, markB, "/fragments").size(), 0);
        PlaybackController *playback = m_a->playbackController();
        QCOMPARE(playback->line("rec-cam-1").size(), QSize(3000, 24));
        QVERIFY(playback->line("rec-cam-2").isNull());
        QVERIFY(m_b->playbackController()->line("rec-cam-1").isNull());

        m_player->showSources(onA({"rec-cam-3"}));
        QVERIFY(playback->line("rec-cam-1").isNull());
        QTRY_COMPARE_WITH_TIMEOUT(playback->line("rec-cam-3").size(), QSize(3000, 24), 30000);
        QVERIFY(playback->line("rec-cam-4").isNull());
        QCOMPARE(requestsHolding(m_simA, markA, "node-2/rec-cam-3/fragments").size(), 1);
        // Back in view with its data current: painted without asking again.
        m_player->showSources(onA({"rec-cam-1", "rec-cam-3"}));
        QTRY_COMPARE_WITH_TIMEOUT(playback->line("rec-cam-1").size(), QSize(3000, 24), 30000);
        QCOMPARE(requestsHolding(m_simA, markA, "/fragments").size(), 2);

        // A source that comes into view while its computer's pictures are
        // being painted gets its own as well.
        m_player->showSources(onA({"rec-cam-1"}));
        bool widened = false;
        const QMetaObject::Connection widen = connect(
            playback, QOverload<bool>::of(&PlaybackController::fragmentsPulled), this, [&](bool ok) {
                if (ok && !widened) {
                    widened = true;
                    m_player->showSources(onA({"rec-cam-1", "rec-cam-2"}));
                }
            });
        pulled.clear();
        m_player->requestFragments(iso(now.addDays(-2)), iso(now), iso(now.addDays(-2)), 600);
        QVERIFY(pulled.wait(30000));
        disconnect(widen);
        QVERIFY(widened);
        QTRY_COMPARE_WITH_TIMEOUT(playback->line("rec-cam-2").size(), QSize(3000, 24), 30000);
    }

    // Every start of the player asks for each computer's recording data of
    // the window once, as the view does it: the strips in view first, then
    // the window. The window of the start before is not asked for again.
    void everyStartAsksOnce()
    {
        settle();
        const QStringList shown{sourceKey(m_a->id(), "rec-cam-1")};
        const QDateTime now = QDateTime::currentDateTime();
        for (int start = 1; start <= 2; ++start) {
            m_player->playerOff();
            switchOn();
            const int mark = DataFixture::logMark(m_simA);
            QSignalSpy pulled(m_player, &PlaybackViewController::fragmentsPulled);
            m_player->showSources(shown);
            m_player->requestFragments(iso(now.addDays(-1)), iso(now), iso(now.addDays(-1)), 600);
            QVERIFY(pulled.wait(30000));
            QTRY_COMPARE_WITH_TIMEOUT(m_a->playbackController()->line("rec-cam-1").size(), QSize(3000, 24), 30000);
            QStringList asked;
            for (const QJsonObject &request : requestsHolding(m_simA, mark, "/fragments"))
                asked << request.value("method").toString() + ' ' + request.value("path").toString();
            QVERIFY2(asked == QStringList{"POST /VorlanFacade/node-1/rec-cam-1/fragments"},
                     qPrintable(QString::number(start) + ": " + asked.join(", ")));
        }
    }

    // The session is lost and opened again while the archive plays: the
    // player makes a new pool there and the replay goes on.
    void replayGoesOnAfterALostSession()
    {
        settle();
        const QString oldPool = m_b->playbackController()->poolId();
        QVERIFY(!oldPool.isEmpty());
        ChannelViewController channels;
        int id = -1;
        playOnB(channels, &id);
        bool found = false;

        const int mark = DataFixture::logMark(m_simB);
        m_simB.control("POST", "sessions/expire", QJsonObject());
        QTRY_VERIFY_WITH_TIMEOUT(m_b->playbackController()->poolId() != oldPool
                                     && !m_b->playbackController()->poolId().isEmpty(),
                                 60000);
        const QString newPool = m_b->playbackController()->poolId();
        QTRY_COMPARE_WITH_TIMEOUT(m_simB.state().value("pools").toInt(), 1, 30000);
        // The new pool is told the replay's time and speed.
        QTRY_VERIFY_WITH_TIMEOUT(requestsHolding(m_simB, mark, newPool + "/speed").size() >= 1, 30000);
        QCOMPARE(DataFixture::itemValue(requestsHolding(m_simB, mark, newPool + "/speed").first(), "speed"),
                 QStringLiteral("100"));
        m_b->decompressController()->clearBuff();
        QTRY_VERIFY_WITH_TIMEOUT(m_b->decompressController()->buffSize("rec-cam-1", found) > 0, 60000);
        // Nothing but the deletion went to the old pool after the loss.
        m_player->getReplayTime();
        QTRY_VERIFY_WITH_TIMEOUT(requestsHolding(m_simB, mark, newPool + "/time").size() >= 2, 30000);
        for (const QJsonObject &request : requestsHolding(m_simB, mark, oldPool))
            QCOMPARE(request.value("method").toString(), QStringLiteral("DELETE"));
        m_player->stop();
        channels.close(id, m_b->id());
    }

    // The session is lost while the archive plays, and the server's new pool
    // is made only after the channel has connected again: the channel asks
    // for its stream on that connection as soon as the pool is there, rather
    // than once its watchdog has given the connection up.
    void channelWaitingForTheNewPoolAsksOnceItIsMade()
    {
        settle();
        ChannelViewController channels;
        int id = -1;
        playOnB(channels, &id);
        const ChannelPtr channel = m_b->channelController()->channel(id);
        QVERIFY(channel);
        const int mark = DataFixture::logMark(m_simB);
        m_simB.control("POST", "faults/path", QJsonObject{{"path", PoolPath}, {"method", "POST"}, {"hang", true}});
        m_simB.control("POST", "sessions/expire", QJsonObject());
        // The new pool is asked for and held; the channel has its new
        // connection's identifier and has asked for nothing on it.
        QStringList waiting;
        QTRY_VERIFY_WITH_TIMEOUT(!DataFixture::requestsSince(m_simB, mark, PoolPath).isEmpty() && channel->isInited()
                                     && (waiting = unaskedSockets(m_simB, mark)).size() == 1,
                                 60000);
        QVERIFY(!channels.isStreaming(id, m_b->id()));
        m_simB.clearFaults();
        QTRY_VERIFY_WITH_TIMEOUT(channels.isStreaming(id, m_b->id()), 30000);
        QCOMPARE(askedSockets(m_simB, mark, m_b->playbackController()->poolId()), waiting);
        m_player->stop();
        channels.close(id, m_b->id());
    }

    // A pool that has no fragment after its start gets the look-ups back
    // once the operator seeks to where there are some.
    void fragmentLookupsAfterASeek()
    {
        m_player->playerOff();
        for (SimulatorProcess *sim : {&m_simA, &m_simB})
            sim->control("POST", "faults/path",
                         QJsonObject{{"path", NextFragmentRule}, {"regex", true}, {"status", 404},
                                     {"error", "no recorded fragment in that direction"}});
        settle();
        QVERIFY(!m_player->isFragmentsAvailable());
        cleanup();
        const int markA = DataFixture::logMark(m_simA);
        m_player->play(iso(m_position));
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isFragmentsAvailable(), 30000);
        QSignalSpy times(m_player, &PlaybackViewController::replayTime);
        m_player->fragmentForward({});
        QTRY_COMPARE_WITH_TIMEOUT(times.size(), 1, 30000);
        QVERIFY(requestsHolding(m_simA, markA, "getfragmenttime/ClosestNext").size() >= 2);
    }

    // The shell's restart releases the player while it is on and makes a
    // new one: the pools go with the old one, and the new one starts.
    void restartedPlayerStarts()
    {
        settle();
        QTRY_COMPARE(m_simA.state().value("pools").toInt(), 1);
        delete m_player;
        m_player = nullptr;
        QTRY_COMPARE_WITH_TIMEOUT(m_simA.state().value("pools").toInt(), 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_simB.state().value("pools").toInt(), 0, 5000);
        m_player = new PlaybackViewController();
        QSignalSpy on(m_player, &PlaybackViewController::onPlayer);
        m_player->playerOn();
        QTRY_VERIFY_WITH_TIMEOUT(!on.isEmpty(), 30000);
        QCOMPARE(on.first().first(), QVariant(true));
        QTRY_COMPARE(m_simA.state().value("pools").toInt(), 1);
        QVERIFY(!m_player->devices().isEmpty());
    }

    // Closing a server deletes its pool while the session still holds.
    void closingAServerDeletesItsPool()
    {
        settle();
        const QString pool = m_b->playbackController()->poolId();
        QVERIFY(!pool.isEmpty());
        const int mark = DataFixture::logMark(m_simB);
        VideoApplication::instance()->closeServer(m_b->id());
        QTRY_COMPARE_WITH_TIMEOUT(requestsHolding(m_simB, mark, "/replay/" + pool).size(), 1, 5000);
        QCOMPARE(requestsHolding(m_simB, mark, "/replay/" + pool).first().value("method").toString(),
                 QStringLiteral("DELETE"));
        QTRY_COMPARE_WITH_TIMEOUT(m_simB.state().value("pools").toInt(), 0, 5000);
    }
};

QTEST_MAIN(TestPlaybackView)
#include "tst_playbackview.moc"
