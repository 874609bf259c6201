#include "video/view/channelviewcontroller.h"

#include "video/core/channelcontroller.h"
#include "video/core/decompressthread.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

#include "../data/datafixture.h"
#include "simulatorprocess.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

// The channel view against the simulator: open counts per channel, the
// relayed signals, and the look-ups by device and by channel.
class TestChannelView : public QObject
{
    Q_OBJECT

private:
    SimulatorProcess m_sim;
    MediaServerPtr m_server;

    int liveStreams() { return m_sim.state().value(QStringLiteral("streams")).toInt(); }
    ChannelController *channels() const { return m_server->channelController(); }

    int openCamera(ChannelViewController &view, const QString &device)
    {
        return view.open(device, ChannelViewController::TypeCamera, ChannelViewController::TranslationLive,
                         m_server->id());
    }

private slots:
    void initTestCase()
    {
        DataFixture::loadSettings(QStringLiteral("liveview_channels"));
        DecompressThread::registerSizeSettings();
        m_server = DataFixture::startAndOpen(&m_sim);
        QVERIFY(m_server);
    }

    void cleanup()
    {
        for (const char *device : {"cam-1", "cam-2", "mic-1"}) {
            const ChannelPtr channel = channels()->channel(QString::fromLatin1(device));
            if (channel)
                channels()->closeChannel(channel->id());
        }
        QTRY_COMPARE_WITH_TIMEOUT(liveStreams(), 0, 10000);
    }

    void cleanupTestCase()
    {
        DataFixture::closeAllServers();
        m_server.reset();
    }

    void openedTwiceNeedsTwoCloses()
    {
        ChannelViewController view;
        QSignalSpy opened(&view, &ChannelViewController::channelOpened);
        QSignalSpy closed(&view, &ChannelViewController::channelClosed);
        const int id = openCamera(view, QStringLiteral("cam-1"));
        QVERIFY(id >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(channels()->channel(id) && !channels()->channel(id)->streamId().isEmpty(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(liveStreams(), 1, 10000);
        QVERIFY(view.isStreaming(id, m_server->id()));
        opened.clear();

        // The second open finds the channel running: the same id, and its
        // opening reported once more, after the call has returned.
        QCOMPARE(openCamera(view, QStringLiteral("cam-1")), id);
        QVERIFY(opened.isEmpty());
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), QVariantList({id, true}));
        QCOMPARE(view.getChannelIdByDevice(QStringLiteral("cam-1")), id);
        QCOMPARE(view.getDeviceIdByChannel(id), QStringLiteral("cam-1"));
        QVERIFY(view.isOpen(QStringLiteral("cam-1")));
        QCOMPARE(view.errorString(id, m_server->id()), QString());

        view.close(id, m_server->id());
        QVERIFY(channels()->channel(id));
        QVERIFY(view.isOpen(QStringLiteral("cam-1")));
        QCOMPARE(liveStreams(), 1);

        view.close(id, m_server->id());
        QVERIFY(!channels()->channel(id));
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(closed.first(), QVariantList({id, QStringLiteral("cam-1"), true}));
        QTRY_COMPARE_WITH_TIMEOUT(liveStreams(), 0, 10000);
        QVERIFY(!view.isOpen(QStringLiteral("cam-1")));
        QVERIFY(!view.isStreaming(id, m_server->id()));
    }

    // An unmatched close() must not leave the count below zero, or the next
    // open and close pair would never close the channel.
    void unmatchedCloseKeepsCountAtZero()
    {
        ChannelViewController view;
        const int id = openCamera(view, QStringLiteral("cam-2"));
        QVERIFY(id >= 0);
        view.close(id, m_server->id());
        view.close(id, m_server->id());
        QCOMPARE(view.openCount(id), 0);

        const int again = openCamera(view, QStringLiteral("cam-2"));
        QVERIFY(again >= 0);
        QCOMPARE(view.openCount(again), 1);
        QTRY_COMPARE_WITH_TIMEOUT(liveStreams(), 1, 20000);
        view.close(again, m_server->id());
        QVERIFY(!channels()->channel(again));
        QTRY_COMPARE_WITH_TIMEOUT(liveStreams(), 0, 10000);
    }

    void cameraThenMicrophoneIsOneCameraChannel()
    {
        ChannelViewController view;
        const int id = openCamera(view, QStringLiteral("cam-1"));
        QCOMPARE(view.open(QStringLiteral("cam-1"), ChannelViewController::TypeMicro,
                           ChannelViewController::TranslationLive, m_server->id()),
                 id);
        QCOMPARE(channels()->channel(id)->devType(), Channel::Camera);
        QCOMPARE(view.openCount(id), 2);
    }

    void nothingOpensWithoutServerOrKnownKind()
    {
        ChannelViewController view;
        QCOMPARE(view.open(QStringLiteral("cam-1"), ChannelViewController::TypeCamera,
                           ChannelViewController::TranslationLive, 4711),
                 -1);
        QCOMPARE(view.open(QStringLiteral("cam-1"), ChannelViewController::ChannelType(7),
                           ChannelViewController::TranslationLive, m_server->id()),
                 -1);
        QVERIFY(!channels()->channel(QStringLiteral("cam-1")));
        view.close(-1, m_server->id());
        QCOMPARE(view.getChannelIdByDevice(QStringLiteral("cam-1")), -1);
        QCOMPARE(view.getDeviceIdByChannel(4711), QString());
        QCOMPARE(view.errorString(0, 4711), QString());
        QVERIFY(!view.isStreaming(0, 4711));
    }

    // QML names the kinds through the registered type and gets the id back.
    void openFromQml()
    {
        qmlRegisterType<ChannelViewController>("ChannelType", 1, 0, "ChannelType");
        ChannelViewController view;
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(QStringLiteral("ViewControllerChannel"), &view);
        engine.rootContext()->setContextProperty(QStringLiteral("serverId"), m_server->id());
        QQmlComponent component(&engine);
        component.setData("import QtQml 2.0\nimport ChannelType 1.0\n"
                          "QtObject { property int channel: ViewControllerChannel.open(\"mic-1\", "
                          "ChannelType.TypeMicro, ChannelType.TranslationLive, serverId) }",
                          QUrl());
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        const int id = object->property("channel").toInt();
        QVERIFY(id >= 0);
        QCOMPARE(channels()->channel(id)->devType(), Channel::Micro);
        QCOMPARE(view.openCount(id), 1);
    }
};

QTEST_MAIN(TestChannelView)
#include "tst_channelview.moc"
