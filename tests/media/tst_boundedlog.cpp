// A server that hands out an id of 100,000 characters: every request that
// names it is refused (its URL is longer than a web server takes), and the
// channels ask again every few seconds for as long as they are open. Each
// try must cost the log a few lines of bounded length, not the id and its
// URL whole several times over.
#include "video/core/channelcontroller.h"
#include "video/core/decompressthread.h"
#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/videoapplication.h"

#include "serverfixture.h"
#include "simulatorprocess.h"
#include "soundtestmain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString LongCamera = QStringLiteral("cam-") + QString(100000, QLatin1Char('x'));
// The simulator names a camera's record after it.
const QString LongRecord = QStringLiteral("rec-") + LongCamera;
const char Computer[] = "node-1";

// A failed request leaves one line of this text, whatever else it logs.
const char FailureLine[] = "API request failed";
const int Tries = 3;
// The longest line a try may log: a few previews of 200 characters.
const int LongestLine = 1500;
// What a try may log in all: a few such lines.
const int BytesPerTry = 8000;

} // namespace

class TestBoundedLog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    SimulatorProcess m_sim;
    MediaServerPtr m_server;

    ChannelController *channels() const { return m_server->channelController(); }

    static QStringList logSince(int mark) { return ServerFixture::capturedLog().mid(mark); }

    static int failuresSince(int mark)
    {
        int count = 0;
        for (const QString &line : logSince(mark))
            count += line.contains(QLatin1String(FailureLine)) ? 1 : 0;
        return count;
    }

    bool pullRecords()
    {
        PlaybackController *playback = m_server->playbackController();
        QSignalSpy pulled(playback, &PlaybackController::recordsPulled);
        playback->pullRecords(QLatin1String(Computer));
        return pulled.wait(30000) && playback->record(LongRecord);
    }

    bool makePool()
    {
        PlaybackController *playback = m_server->playbackController();
        if (!playback->poolId().isEmpty())
            return true;
        QSignalSpy created(playback, &PlaybackController::replayPoolCreated);
        playback->createReplayPool();
        return created.wait(30000) && !playback->poolId().isEmpty();
    }

    // A channel that asks for its stream until it is closed.
    void streamTries(const QString &deviceId, Channel::Translation translation, int mark)
    {
        const int id = channels()->createChannel(deviceId, Channel::Camera, translation);
        bool needOpen = false;
        channels()->openChannel(id, needOpen);
        QVERIFY(needOpen);
        QTRY_VERIFY_WITH_TIMEOUT(failuresSince(mark) >= Tries, 60000);
        channels()->closeChannel(id);
    }

private slots:
    void initTestCase()
    {
        ServerFixture::captureLog();
        ServerFixture::loadSettings(QStringLiteral("media_boundedlog"));
        DecompressThread::registerSizeSettings();
        QVERIFY(m_dir.isValid());
        const QJsonObject inventory{
            {"users", QJsonArray{QJsonObject{{"user", SimulatorProcess::defaultUser()},
                                             {"password", SimulatorProcess::defaultPassword()}}}},
            {"computers", QJsonArray{QJsonObject{{"id", Computer}, {"name", "Node 1"}}}},
            {"cameras", QJsonArray{QJsonObject{{"id", LongCamera}, {"computer", Computer}, {"name", "Long"},
                                               {"width", 176}, {"height", 144}}}}};
        QFile file(m_dir.filePath(QStringLiteral("inventory.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(inventory).toJson(QJsonDocument::Compact));
        file.close();
        QVERIFY2(m_sim.start({"--inventory", file.fileName(), "--journal-interval", "0"}),
                 qPrintable(m_sim.errorString()));
        const int id = ServerFixture::openSimServer(m_sim);
        QVERIFY(id >= 0);
        m_server = VideoApplication::instance()->server(id);
        QVERIFY(m_server && m_server->state() == MediaServer::Active);
        QVERIFY(pullRecords());
    }

    void cleanupTestCase()
    {
        m_server.reset();
        ServerFixture::closeAndRemoveAll();
    }

    void refusedRequestsLogBoundedLines_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("live stream") << "live";
        QTest::newRow("replay stream") << "replay";
        QTest::newRow("recording data") << "fragments";
    }

    // The request is refused, tried again and again; every line stays
    // short and the log grows by a few lines a try.
    void refusedRequestsLogBoundedLines()
    {
        QFETCH(QString, request);
        if (request == "replay")
            QVERIFY(makePool());
        const int mark = ServerFixture::capturedLog().size();
        if (request == "live") {
            streamTries(LongCamera, Channel::Live, mark);
        } else if (request == "replay") {
            streamTries(LongRecord, Channel::Archive, mark);
        } else {
            PlaybackController *playback = m_server->playbackController();
            const QDateTime now = QDateTime::currentDateTime();
            for (int i = 0; i < Tries; ++i) {
                playback->pullFragments(QLatin1String(Computer), now.addDays(-1), now);
                QTRY_VERIFY_WITH_TIMEOUT(!playback->isPullingFragments(), 30000);
            }
        }
        if (QTest::currentTestFailed())
            return;
        const QStringList lines = logSince(mark);
        const int tries = failuresSince(mark);
        QVERIFY(tries >= Tries);
        qint64 bytes = 0;
        int longest = 0;
        for (const QString &line : lines) {
            bytes += line.toUtf8().size() + 1;
            longest = qMax(longest, line.size());
        }
        QVERIFY2(longest <= LongestLine, qPrintable(QStringLiteral("a line of %1 characters").arg(longest)));
        QVERIFY2(bytes <= qint64(tries) * BytesPerTry,
                 qPrintable(QStringLiteral("%1 bytes for %2 tries").arg(bytes).arg(tries)));
    }
};

ZYN_SOUND_TEST_MAIN(TestBoundedLog)
#include "tst_boundedlog.moc"
