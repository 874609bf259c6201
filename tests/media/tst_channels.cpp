#include "video/core/channelcontroller.h"
#include "video/core/decompresscontroller.h"
#include "video/core/decompressthread.h"
#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/recvdatathread.h"
#include "video/core/soundchannel.h"
#include "video/core/videoapplication.h"
#include "video/core/vorlanapi.h"

#include "serverfixture.h"
#include "simulatorprocess.h"
#include "soundtestmain.h"

#include "core/common/configuration.h"

#include <QApplication>
#include <algorithm>
#include <QAudioOutput>
#include <QJsonArray>
#include <QRegularExpression>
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

    QList<QJsonObject> answered(const QString &path)
    {
        QList<QJsonObject> found;
        for (const QJsonObject &request : m_sim.answeredRequests(path)) {
            if (request.value(QStringLiteral("time")).toDouble() >= m_logMark
                && request.contains(QStringLiteral("status")))
                found << request;
        }
        return found;
    }

    // Every request logged since the running test began.
    QList<QJsonObject> sentSinceMark()
    {
        QList<QJsonObject> found;
        for (const QJsonObject &request : m_sim.requests()) {
            if (request.value(QStringLiteral("time")).toDouble() >= m_logMark)
                found << request;
        }
        return found;
    }

    // Nothing the client sent left the API root.
    void verifyUnderRoot()
    {
        for (const QJsonObject &request : sentSinceMark()) {
            const QString path = request.value(QStringLiteral("rawPath")).toString();
            QVERIFY2(path.startsWith(QLatin1String("/VorlanFacade/")), qPrintable(path));
        }
    }

    int refusedCount()
    {
        return m_sim.state().value(QStringLiteral("counters")).toObject().value(QStringLiteral("refused")).toInt();
    }

    static void setDecodedWidth(int width)
    {
        Configuration::instance()->getParam(QStringLiteral("Video.Decompress.Width"))->setValueAsVariant(width);
    }

    bool reopenServer()
    {
        QSignalSpy opened(VideoApplication::instance(), &VideoApplication::serverOpenned);
        VideoApplication::instance()->openServer(m_server->id());
        return opened.wait(30000) && m_server->state() == MediaServer::Active;
    }

    bool ensureReplayPool()
    {
        PlaybackController *playback = m_server->playbackController();
        if (!playback->record(QStringLiteral("rec-cam-1"))) {
            QSignalSpy pulled(playback, &PlaybackController::recordsPulled);
            playback->pullRecords(QStringLiteral("node-1"));
            if (!pulled.wait(10000) || !playback->record(QStringLiteral("rec-cam-1")))
                return false;
        }
        if (playback->poolId().isEmpty()) {
            QSignalSpy created(playback, &PlaybackController::replayPoolCreated);
            playback->createReplayPool();
            if (!created.wait(10000))
                return false;
        }
        return !playback->poolId().isEmpty();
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
        ServerFixture::captureLog();
        ServerFixture::loadSettings(QStringLiteral("media_channels"));
        DecompressThread::registerSizeSettings();
        setDecodedWidth(352);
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

    // The socket is closed first, then the stop is sent: a server that ends
    // a stream with its socket answers 404, the stream's expected end,
    // which is no failure worth a warning (nor an error window).
    void stopOfEndedStreamIsNoFailure()
    {
        const int id = openChannel(QStringLiteral("cam-2"), Channel::Camera, Channel::Live);
        QTRY_VERIFY_WITH_TIMEOUT(!channels()->channel(id)->streamId().isEmpty(), 20000);
        const QString path = liveStopPath(channels()->channel(id)->streamId());
        // The stop is answered only once the server has seen the socket close.
        m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/path"),
                      {{"path", path}, {"method", "DELETE"}, {"delayMs", 300}});
        QSignalSpy answers(vorlan::Api::instance(), &core::Api::finished);
        const int before = ServerFixture::capturedLog().size();
        vorlan::Api::instance()->setInteractiveError(true);
        channels()->closeChannel(id);
        QTRY_VERIFY_WITH_TIMEOUT(answered(path).size() == 1, 10000);
        QCOMPARE(answered(path).first().value(QStringLiteral("status")).toInt(), 404);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(answers.cbegin(), answers.cend(),
                                             [](const QList<QVariant> &answer) { return !answer.at(1).toBool(); }),
                                 10000);
        vorlan::Api::instance()->setInteractiveError(false);
        const QStringList log = ServerFixture::capturedLog().mid(before);
        QVERIFY2(!log.join('\n').contains(QStringLiteral("API request failed")), qPrintable(log.join('\n')));
        // The socket went first: its disconnection is logged before the stop.
        QVERIFY(log.join('\n').contains(QStringLiteral("SOCKET DISCONNECTED")));
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible(), "an error window was opened");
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

    // A stream that stops sending while its socket stays open trips the
    // watchdog: the stream is stopped and opened again.
    void stalledStreamTripsWatchdog()
    {
        m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/media"),
                      {{"stall", true}, {"source", "cam-1"}, {"after", 5}});
        QSignalSpy errors(channels(), &ChannelController::channelError);
        const int id = openChannel(QStringLiteral("cam-1"), Channel::Camera, Channel::Live);
        QTRY_VERIFY_WITH_TIMEOUT(!channels()->channel(id)->streamId().isEmpty(), 20000);
        const QString first = channels()->channel(id)->streamId();
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 30000);
        QCOMPARE(errors.first().first().toInt(), id);
        verifyReopened(id, first);
    }

    void socketIdentifierIsOneSegment_data()
    {
        QTest::addColumn<QString>("identifier"); // 36 bytes
        QTest::addColumn<QString>("rawPath");    // of the stream request; empty: never sent
        QTest::newRow("climbing") << "../../../../usercommands/uc-1/x/..__"
                                  << "/VorlanFacade/..%2F..%2F..%2F..%2Fusercommands%2Fuc-1%2Fx%2F..__/translation";
        QTest::newRow("two dots") << QStringLiteral("..") + QString(34, QChar(0)) << QString();
    }

    // The identifier is one segment of the stream request, whatever it
    // holds; one that is only dots fails the channel without a request.
    void socketIdentifierIsOneSegment()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, rawPath);
        m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/media"), {{"socketId", identifier}});
        QSignalSpy errors(channels(), &ChannelController::channelError);
        const int id = openChannel(QStringLiteral("cam-1"), Channel::Camera, Channel::Live);
        if (rawPath.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 10000);
            QCOMPARE(errors.first().first().toInt(), id);
            QVERIFY(channels()->channel(id)->streamId().isEmpty());
            for (const QJsonObject &request : sentSinceMark())
                QVERIFY2(request.value(QStringLiteral("method")).toString() != QLatin1String("POST"),
                         qPrintable(request.value(QStringLiteral("rawPath")).toString()));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(hasFrame(QStringLiteral("cam-1")), 20000);
            QVERIFY(errors.isEmpty());
            QList<QJsonObject> posts;
            for (const QJsonObject &request : answered(QStringLiteral("/VorlanFacade/*"))) {
                if (request.value(QStringLiteral("method")).toString() == QLatin1String("POST"))
                    posts << request;
            }
            QCOMPARE(posts.size(), 1);
            QCOMPARE(posts.first().value(QStringLiteral("rawPath")).toString(), rawPath);
            QCOMPARE(posts.first().value(QStringLiteral("status")).toInt(), 200);
        }
        verifyUnderRoot();
    }

    void refusedStreamKeepsItsReason_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("fault");  // "server", "socket id" or "pool id"
        QTest::addColumn<QString>("reason"); // after "Could not open channel on server: "
        const QString notSent = QStringLiteral("The request was not sent: an id in its path is empty, \".\" or \"..\"");
        QTest::newRow("refused by the server") << "cam-1" << "server" << "no device cam-1 on this server";
        QTest::newRow("socket id never sent") << "cam-1" << "socket id" << notSent;
        QTest::newRow("pool id never sent") << "rec-cam-1" << "pool id" << notSent;
    }

    // A failed stream request leaves its reason as the channel's error: the
    // server's own, or the client's where it sent nothing. The socket the
    // channel closes after it does not replace it with "Socket
    // disconnected.", and no second error is reported for that closing.
    void refusedStreamKeepsItsReason()
    {
        QFETCH(QString, device);
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        PlaybackController *playback = m_server->playbackController();
        auto resetPool = qScopeGuard([playback] { playback->resetPoolId(); });
        Channel::Translation translation = Channel::Live;
        if (fault == QLatin1String("server")) {
            m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/path"),
                          {{"path", "/VorlanFacade/[^/]+/translation"}, {"regex", true}, {"method", "POST"},
                           {"status", 404}, {"error", reason}});
        } else if (fault == QLatin1String("socket id")) {
            m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/media"),
                          {{"socketId", QStringLiteral("..") + QString(34, QChar(0))}});
        } else {
            QVERIFY(ensureReplayPool());
            m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/path"),
                          {{"path", "/VorlanFacade/replay"}, {"method", "POST"}, {"body", "\"..\""}});
            playback->resetPoolId();
            QSignalSpy created(playback, &PlaybackController::replayPoolCreated);
            playback->createReplayPool();
            QTRY_VERIFY_WITH_TIMEOUT(!created.isEmpty(), 10000);
            QCOMPARE(playback->poolId(), QStringLiteral(".."));
            translation = Channel::Archive;
        }
        QSignalSpy errors(channels(), &ChannelController::channelError);
        const int id = openChannel(device, Channel::Camera, translation);
        QVERIFY(id >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 20000);
        const ChannelPtr channel = channels()->channel(id);
        QCOMPARE(channel->errorString(), QStringLiteral("Could not open channel on server: ") + reason);
        // Reported within the reply's handling, which is over: one failure,
        // one report.
        QCOMPARE(errors.size(), 1);
        QVERIFY(channel->streamId().isEmpty());
        verifyUnderRoot();
    }

    void streamIdIsOneSegment_data()
    {
        QTest::addColumn<QString>("streamId");
        QTest::addColumn<QString>("rawPath"); // of the stop; empty: never sent
        QTest::newRow("climbing") << "../../x" << "/VorlanFacade/translation/..%2F..%2Fx";
        QTest::newRow("query and fragment") << "s?a=1#b" << "/VorlanFacade/translation/s%3Fa%3D1%23b";
        QTest::newRow("two dots") << ".." << QString();
    }

    // The stop of a stream names the server's stream id as one segment; an
    // id that is only dots is never sent.
    void streamIdIsOneSegment()
    {
        QFETCH(QString, streamId);
        QFETCH(QString, rawPath);
        m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/path"),
                      {{"path", "/VorlanFacade/[^/]+/translation"}, {"regex", true}, {"method", "POST"},
                       {"json", QJsonObject{{"Stream", streamId}}}});
        const int id = openChannel(QStringLiteral("cam-2"), Channel::Camera, Channel::Live);
        QTRY_COMPARE_WITH_TIMEOUT(channels()->channel(id)->streamId(), streamId, 20000);
        channels()->closeChannel(id);
        // A request made after the stop goes out after it, on the same queue.
        vorlan::Api *api = vorlan::Api::instance();
        const int after = api->getSession(m_server->id(), QStringLiteral("usercommands"));
        api->discardResultWhenFinished(after);
        QTRY_COMPARE_WITH_TIMEOUT(requestCount(QStringLiteral("GET"), QStringLiteral("/VorlanFacade/usercommands")), 1,
                                  10000);
        QStringList stops;
        for (const QJsonObject &request : sentSinceMark()) {
            if (request.value(QStringLiteral("method")).toString() == QLatin1String("DELETE"))
                stops << request.value(QStringLiteral("rawPath")).toString();
        }
        QCOMPARE(stops, rawPath.isEmpty() ? QStringList() : QStringList{rawPath});
        verifyUnderRoot();
    }

    // An identifier filled up with zero bytes ends at the first of them.
    void paddedIdentifier()
    {
        m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/media"), {{"idPadding", 6}});
        const int id = openChannel(QStringLiteral("cam-1"), Channel::Camera, Channel::Live);
        QTRY_VERIFY_WITH_TIMEOUT(hasFrame(QStringLiteral("cam-1")), 20000);
        QVERIFY(!channels()->channel(id)->streamId().isEmpty());
        QList<QJsonObject> posts = answered(QStringLiteral("/VorlanFacade/*"));
        posts.erase(std::remove_if(posts.begin(), posts.end(),
                                   [](const QJsonObject &request) {
                                       return request.value(QStringLiteral("method")).toString()
                                              != QLatin1String("POST");
                                   }),
                    posts.end());
        QCOMPARE(posts.size(), 1);
        const QString path = posts.first().value(QStringLiteral("rawPath")).toString();
        QVERIFY2(QRegularExpression(QStringLiteral("^/VorlanFacade/[-0-9a-f]{30}/translation$")).match(path).hasMatch(),
                 qPrintable(path));
        QCOMPARE(posts.first().value(QStringLiteral("status")).toInt(), 200);
    }

    // Blocks that arrive in pieces, with the picture size in the first
    // header only: every block still carries the size, and pictures come.
    void splitHeaderWithKeysOnce()
    {
        m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/media"),
                      {{"splitHeader", true}, {"source", "cam-1"}});
        QList<QVariantMap> headers;
        // Blocks still queued for it are dropped with it.
        QObject listener;
        for (RecvDataThread *thread : channels()->threads()) {
            connect(thread, &RecvDataThread::dataRecv, &listener,
                    [&headers](const QString &deviceId, const QVariantMap &header, const QByteArray &) {
                        if (deviceId == QLatin1String("cam-1"))
                            headers << header;
                    });
        }
        openChannel(QStringLiteral("cam-1"), Channel::Camera, Channel::Live);
        QTRY_VERIFY_WITH_TIMEOUT(headers.size() >= 10, 20000);
        for (const QVariantMap &header : qAsConst(headers)) {
            QCOMPARE(header.value(QStringLiteral("Width")).toInt(), 352);
            QCOMPARE(header.value(QStringLiteral("Height")).toInt(), 288);
            QCOMPARE(header.value(QStringLiteral("Codec")).toString(), QStringLiteral("H264"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(hasFrame(QStringLiteral("cam-1")), 20000);
        QSize size;
        QVERIFY(hasFrame(QStringLiteral("cam-1"), &size));
        QCOMPARE(size, QSize(352, 288));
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

    // Closing the server stops its live and archive streams while the
    // session still holds, so that a server that ends streams only on
    // request takes the DELETEs; only then is the session dropped.
    void closingServerStopsStreamsFirst()
    {
        m_sim.control(QStringLiteral("POST"), QStringLiteral("faults/media"), {{"streamsOutliveSocket", true}});
        PlaybackController *playback = m_server->playbackController();
        QVERIFY(ensureReplayPool());
        const QString poolId = playback->poolId();
        const int live = openChannel(QStringLiteral("cam-1"), Channel::Camera, Channel::Live);
        const int archive = openChannel(QStringLiteral("rec-cam-1"), Channel::Camera, Channel::Archive);
        QTRY_VERIFY_WITH_TIMEOUT(!channels()->channel(live)->streamId().isEmpty()
                                     && !channels()->channel(archive)->streamId().isEmpty(),
                                 20000);
        const QStringList stopPaths{liveStopPath(channels()->channel(live)->streamId()),
                                    QStringLiteral("/VorlanFacade/replay/%1/%2")
                                        .arg(poolId, channels()->channel(archive)->streamId())};
        const QString session = m_server->sessionId();
        const int refused = refusedCount();

        VideoApplication::instance()->closeServer(m_server->id());
        QVERIFY(m_server->sessionId().isEmpty());
        for (const QString &path : stopPaths) {
            QTRY_VERIFY_WITH_TIMEOUT(answered(path).size() == 1, 10000);
            const QJsonObject request = answered(path).first();
            QCOMPARE(request.value(QStringLiteral("headers")).toObject().value(QStringLiteral("VorlanSession")),
                     QJsonValue(session));
            QCOMPARE(request.value(QStringLiteral("status")).toInt(), 200);
        }
        QCOMPARE(refusedCount(), refused);
        QTRY_COMPARE_WITH_TIMEOUT(m_sim.state().value(QStringLiteral("streams")).toInt(), 0, 10000);
        QVERIFY(reopenServer());
    }

    // Frames decoded before a close are not handed out after the next
    // opening: the first picture is one of the new session, at the new size.
    void reopenedServerShowsNoStalePicture()
    {
        if (m_server->state() != MediaServer::Active)
            QVERIFY(reopenServer());
        QVERIFY(openChannel(QStringLiteral("cam-1"), Channel::Camera, Channel::Live) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(hasFrame(QStringLiteral("cam-1")), 20000);
        VideoApplication::instance()->closeServer(m_server->id());
        bool found = true;
        decoder()->buffSize(QStringLiteral("cam-1"), found);
        QVERIFY(!found);

        setDecodedWidth(176);
        const bool reopened = reopenServer();
        if (reopened) {
            QVERIFY(decoder()->image(QStringLiteral("cam-1"), true).isEmpty());
            QVERIFY(openChannel(QStringLiteral("cam-1"), Channel::Camera, Channel::Live) >= 0);
            QTRY_VERIFY_WITH_TIMEOUT(!decoder()->image(QStringLiteral("cam-1"), true).isEmpty(), 20000);
        }
        setDecodedWidth(352);
        QVERIFY(reopened);
        QSize size;
        QVERIFY(hasFrame(QStringLiteral("cam-1"), &size));
        QCOMPARE(size, QSize(176, 144));
    }
};

ZYN_SOUND_TEST_MAIN(TestChannels)
#include "tst_channels.moc"
