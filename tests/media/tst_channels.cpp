#include "video/core/channelcontroller.h"
#include "video/core/decompresscontroller.h"
#include "video/core/decompressthread.h"
#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/soundchannel.h"
#include "video/core/videoapplication.h"

#include "../servers/serverfixture.h"
#include "simulatorprocess.h"

#include "core/common/configuration.h"

#include <QAudioOutput>
#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

// Live and archive channels of a server opened on the simulator: frames and
// sound arrive, and broken streams, closed sockets and silent streams make
// the channel reconnect without leaving streams behind on the server.
class TestChannels : public QObject
{
    Q_OBJECT

private:
    SimulatorProcess m_sim;
    MediaServerPtr m_server;
    // Requests logged before the running test began are not counted.
    double m_logMark = 0;

    ChannelController *channels() const { return m_server->channelController(); }
    DecompressController *decoder() const { return m_server->decompressController(); }

    int openChannel(const QString &deviceId, Channel::DeviceType type, Channel::Translation translation)
    {
        const int id = channels()->createChannel(deviceId, type, translation);
        bool needOpen = false;
        channels()->openChannel(id, needOpen);
        return needOpen ? id : -1;
    }

    // Requests of the given method whose path starts with `prefix`.
    int requestCount(const QString &method, const QString &path)
    {
        int count = 0;
        for (const QJsonObject &request : m_sim.requests(path)) {
            if (request.value(QStringLiteral("time")).toDouble() >= m_logMark
                && request.value(QStringLiteral("method")).toString() == method)
                ++count;
        }
        return count;
    }

    bool hasFrame(const QString &deviceId, QSize *size = nullptr)
    {
        bool found = false;
        if (decoder()->buffSize(deviceId, found) < 1)
            return false;
        if (size)
            *size = decoder()->image(deviceId, true).image.size();
        return true;
    }

    static QString liveStopPath(const QString &streamId)
    {
        return QStringLiteral("/VorlanFacade/translation/") + streamId;
    }

    // After a channel error on "cam-1": the old stream is stopped once, a new
    // one is opened and pictures come from it.
    void verifyReopened(int id, const QString &first)
    {
        QTRY_COMPARE(requestCount(QStringLiteral("DELETE"), liveStopPath(first)), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!channels()->channel(id)->streamId().isEmpty()
                                     && channels()->channel(id)->streamId() != first,
                                 20000);
        decoder()->clearBuff();
        QTRY_VERIFY_WITH_TIMEOUT(hasFrame(QStringLiteral("cam-1")), 20000);
    }

private slots:
    void initTestCase()
    {
        ServerFixture::loadSettings(QStringLiteral("media_channels"));
        DecompressThread::registerSizeSettings();
        Configuration::instance()->getParam(QStringLiteral("Video.Decompress.Width"))->setValueAsVariant(352);
        QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
        const int id = ServerFixture::addSimServer(m_sim, SimulatorProcess::defaultUser(),
                                                   SimulatorProcess::defaultPassword());
        QVERIFY(id >= 0);
        QSignalSpy opened(VideoApplication::instance(), &VideoApplication::serverOpenned);
        QSignalSpy failed(VideoApplication::instance(), &VideoApplication::serverError);
        VideoApplication::instance()->openServer(id);
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty() || !failed.isEmpty(), 30000);
        QCOMPARE(opened.size(), 1);
        m_server = VideoApplication::instance()->server(id);
        QVERIFY(m_server);
    }

    void init()
    {
        m_logMark = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    }

    void cleanup()
    {
        for (const char *device : {"cam-1", "cam-2", "cam-3", "mic-1", "rec-cam-1"}) {
            const ChannelPtr channel = channels()->channel(QString::fromLatin1(device));
            if (channel)
                channels()->closeChannel(channel->id());
        }
        m_sim.clearFaults();
        QTRY_COMPARE_WITH_TIMEOUT(m_sim.state().value(QStringLiteral("streams")).toInt(), 0, 10000);
    }

    void cleanupTestCase()
    {
        if (m_server)
            VideoApplication::instance()->closeServer(m_server->id());
        m_server.reset();
    }

    void liveVideo_data()
    {
        QTest::addColumn<QString>("device");
        QTest::newRow("352x288") << "cam-1";
        QTest::newRow("176x144 scaled up") << "cam-3";
    }

    void liveVideo()
    {
        QFETCH(QString, device);
        QSignalSpy opened(channels(), &ChannelController::channelOpened);
        const int id = openChannel(device, Channel::Camera, Channel::Live);
        QVERIFY(id >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(hasFrame(device), 20000);
        QSize size;
        QVERIFY(hasFrame(device, &size));
        QCOMPARE(size, QSize(352, 288));
        // Once for the identifier, once for the stream.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0), (QList<QVariant>{id, true}));
        QCOMPARE(opened.at(1), (QList<QVariant>{id, true}));
        QVERIFY(!channels()->channel(id)->streamId().isEmpty());
    }

    void liveAudio()
    {
        QVERIFY(openChannel(QStringLiteral("mic-1"), Channel::Micro, Channel::Live) >= 0);
        const QSharedPointer<SoundChannel> channel =
            channels()->channel(QStringLiteral("mic-1")).dynamicCast<SoundChannel>();
        QVERIFY(channel);
        QTRY_VERIFY_WITH_TIMEOUT(channel->output() && channel->output()->processedUSecs() > 300000, 20000);
        QCOMPARE(channel->output()->format().sampleRate(), 8000);
        QCOMPARE(channel->output()->format().channelCount(), 1);
    }

    // Closing stops the server's stream once; destroying the channel sends
    // nothing more.
    void closeSendsOneDelete()
    {
        const int id = openChannel(QStringLiteral("cam-2"), Channel::Camera, Channel::Live);
        QTRY_VERIFY_WITH_TIMEOUT(!channels()->channel(id)->streamId().isEmpty(), 20000);
        const QString streamId = channels()->channel(id)->streamId();
        QSignalSpy closed(channels(), &ChannelController::channelClosed);
        channels()->closeChannel(id);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(closed.first(), (QList<QVariant>{id, QStringLiteral("cam-2"), true}));
        QVERIFY(!channels()->channel(id));
        QTRY_COMPARE_WITH_TIMEOUT(m_sim.state().value(QStringLiteral("streams")).toInt(), 0, 10000);
        channels()->closeChannel(id);
        QTRY_COMPARE(requestCount(QStringLiteral("DELETE"), liveStopPath(streamId)), 1);
        // Let a stray second stop reach the server if one were sent.
        QTest::qWait(500);
        QCOMPARE(requestCount(QStringLiteral("DELETE"), liveStopPath(streamId)), 1);
        bool found = true;
        decoder()->buffSize(QStringLiteral("cam-2"), found);
        QVERIFY(!found);
        // A new channel of the same device gets a new id.
        QVERIFY(channels()->createChannel(QStringLiteral("cam-2"), Channel::Camera, Channel::Live) > id);
    }

    void identifierNotExactly36_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::newRow("split over two writes") << QJsonObject{{"splitId", true}, {"splitAt", 10}};
        QTest::newRow("followed by more bytes") << QJsonObject{{"idSuffix", "extra"}};
    }

    // Only exactly 36 bytes in one read make a socket identifier; anything
    // else is reported and asks for no stream.
    void identifierNotExactly36()
    {
        QFETCH(QJsonObject, fault);
        m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/media"), fault);
        QSignalSpy errors(channels(), &ChannelController::channelError);
        const int id = openChannel(QStringLiteral("cam-1"), Channel::Camera, Channel::Live);
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 10000);
        QCOMPARE(errors.first().first().toInt(), id);
        QCOMPARE(channels()->errorString(id), QStringLiteral("Could not open channel on server."));
        QVERIFY(!channels()->channel(id)->isInited());
        QCOMPARE(requestCount(QStringLiteral("POST"), QStringLiteral("/VorlanFacade/*")), 0);
    }

    // The server closes the socket: the channel reports it, stops the old
    // stream and comes back 5 s later with a new one.
    void reconnectAfterSocketClosed()
    {
        const int id = openChannel(QStringLiteral("cam-1"), Channel::Camera, Channel::Live);
        QTRY_VERIFY_WITH_TIMEOUT(hasFrame(QStringLiteral("cam-1")), 20000);
        const QString first = channels()->channel(id)->streamId();
        QSignalSpy errors(channels(), &ChannelController::channelError);
        m_sim.control(QStringLiteral("POST"), QStringLiteral("media/close"), {{"source", "cam-1"}});
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 10000);
        QCOMPARE(errors.first().first().toInt(), id);
        QCOMPARE(channels()->errorString(id), QStringLiteral("Socket disconnected."));
        verifyReopened(id, first);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(m_sim.state().value(QStringLiteral("streams")).toInt(), 1);
    }

    void brokenBlock_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"negative", "zero", "huge", "badjson", "notobject", "truncated"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // A block that can't be parsed is a channel error: the stream is stopped
    // and opened again, and pictures come back.
    void brokenBlock()
    {
        QFETCH(QString, kind);
        m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/media"),
                      {{"malformed", kind}, {"source", "cam-1"}, {"after", 5}});
        QSignalSpy errors(channels(), &ChannelController::channelError);
        const int id = openChannel(QStringLiteral("cam-1"), Channel::Camera, Channel::Live);
        QTRY_VERIFY_WITH_TIMEOUT(!channels()->channel(id)->streamId().isEmpty(), 20000);
        const QString first = channels()->channel(id)->streamId();
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 20000);
        verifyReopened(id, first);
    }

    // No stream bytes for a whole watchdog period: the channel closes and
    // reconnects; the stream reply that arrives after that closing opens
    // nothing and its stream is stopped at once.
    void watchdogAndLateReply()
    {
        m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/path"),
                      {{"path", "/VorlanFacade/"}, {"prefix", true}, {"method", "POST"}, {"delayMs", 23000},
                       {"count", 1}});
        QSignalSpy errors(channels(), &ChannelController::channelError);
        QSignalSpy opened(channels(), &ChannelController::channelOpened);
        const int id = openChannel(QStringLiteral("cam-2"), Channel::Camera, Channel::Live);
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 30000);
        // The late reply is answered with a stop of the stream it opened.
        QTRY_VERIFY_WITH_TIMEOUT(requestCount(QStringLiteral("DELETE"), QStringLiteral("/VorlanFacade/translation/*"))
                                     == 1,
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(hasFrame(QStringLiteral("cam-2")), 30000);
        const QString streamId = channels()->channel(id)->streamId();
        QVERIFY(!streamId.isEmpty());
        QCOMPARE(requestCount(QStringLiteral("DELETE"), liveStopPath(streamId)), 0);
        QCOMPARE(m_sim.state().value(QStringLiteral("streams")).toInt(), 1);
        for (const QList<QVariant> &args : qAsConst(opened))
            QVERIFY(args.at(1).toBool());
    }

    void archiveVideo()
    {
        PlaybackController *playback = m_server->playbackController();
        QSignalSpy pulled(playback, &PlaybackController::recordsPulled);
        playback->pullRecords(QStringLiteral("node-1"));
        QTRY_VERIFY_WITH_TIMEOUT(!pulled.isEmpty(), 10000);
        QVERIFY(playback->record(QStringLiteral("rec-cam-1")));
        QSignalSpy created(playback, &PlaybackController::replayPoolCreated);
        playback->createReplayPool();
        QTRY_VERIFY_WITH_TIMEOUT(!created.isEmpty(), 10000);
        QVERIFY(created.first().first().toBool());
        const QString poolId = playback->poolId();
        QVERIFY(!poolId.isEmpty());

        const int id = openChannel(QStringLiteral("rec-cam-1"), Channel::Camera, Channel::Archive);
        QTRY_VERIFY_WITH_TIMEOUT(hasFrame(QStringLiteral("rec-cam-1")), 20000);
        QSize size;
        QVERIFY(hasFrame(QStringLiteral("rec-cam-1"), &size));
        QCOMPARE(size, QSize(352, 288));
        const QString streamId = channels()->channel(id)->streamId();
        channels()->closeChannel(id);
        const QString stopPath = QStringLiteral("/VorlanFacade/replay/%1/%2").arg(poolId, streamId);
        QTRY_COMPARE(requestCount(QStringLiteral("DELETE"), stopPath), 1);
    }
};

QTEST_MAIN(TestChannels)
#include "tst_channels.moc"
