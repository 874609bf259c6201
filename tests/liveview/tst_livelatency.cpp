#include "video/core/decompresscontroller.h"
#include "video/core/decompressthread.h"
#include "core/common/configuration.h"
#include "h264clip.h"

#include <QSignalSpy>
#include <QtTest>

// A live camera whose decoder falls behind loses its oldest packets, always
// up to a key frame, so the picture stays recent and whole; archive replay
// keeps every packet.
class TestLiveLatency : public QObject
{
    Q_OBJECT

private:
    QList<QByteArray> m_units;

    static DecompressThread::DecompressData packet(const QByteArray &bytes, bool live)
    {
        DecompressThread::DecompressData data;
        data.id = QStringLiteral("cam-1");
        data.data = bytes;
        data.live = live;
        return data;
    }

private slots:
    void initTestCase()
    {
        H264Clip::Params params;
        params.frames = 30;
        params.gop = 10;
        H264Clip clip;
        QVERIFY2(clip.make(params, H264Clip::defaultCacheDir()), qPrintable(clip.errorString()));
        m_units = clip.accessUnits();
        QCOMPARE(m_units.size(), 30);
    }

    void keyFrames()
    {
        for (int i = 0; i < m_units.size(); ++i)
            QCOMPARE(DecompressThread::isKeyFrame(m_units.at(i)), i % 10 == 0);
        QVERIFY(!DecompressThread::isKeyFrame(QByteArray()));
        QVERIFY(!DecompressThread::isKeyFrame(QByteArray::fromHex("000001")));
    }

    void backlog_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("dropped");
        QTest::newRow("live") << true << 10 << 20;
        QTest::newRow("archive") << false << 30 << 0;
    }

    // Thirty packets reach a decoder that has not started: a live stream
    // keeps only its last group, from its key frame on; every remaining
    // packet then decodes into a picture.
    void backlog()
    {
        QFETCH(bool, live);
        QFETCH(int, pending);
        QFETCH(int, dropped);
        DecompressThread thread(176, 144);
        for (const QByteArray &unit : qAsConst(m_units)) {
            thread.push(packet(unit, live));
            QVERIFY(thread.pendingPackets("cam-1") <= (live ? 10 : 30));
        }
        QCOMPARE(thread.pendingPackets("cam-1"), pending);
        QCOMPARE(thread.droppedPackets("cam-1"), qint64(dropped));

        int frames = 0;
        connect(&thread, &DecompressThread::decompressFinished, &thread,
                [&](const QString &id) { frames += thread.image(id).size(); });
        thread.init();
        thread.go();
        thread.start();
        QTRY_COMPARE_WITH_TIMEOUT(frames, pending, 20000);
        thread.stop();
        thread.wait();
    }

    void bufferedFrames_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("left");
        QTest::newRow("live") << true << DecompressController::MaxLiveBuffered - 1;
        QTest::newRow("archive") << false << 4;
    }

    // Five decoded frames wait: live hands out one of the newest two, so a
    // queue that built up once does not keep the picture late; replay
    // shows them all in turn.
    void bufferedFrames()
    {
        QFETCH(bool, live);
        QFETCH(int, left);
        Configuration::instance()->load(QStringLiteral("liveview_latency"));
        DecompressThread::registerSizeSettings();
        DecompressController controller(-1);
        QSignalSpy inited(&controller, &AbstractController::inited);
        controller.init();
        QVERIFY(inited.wait(10000));
        for (int i = 0; i < 5; ++i)
            controller.push(QStringLiteral("cam-1"), 352, 288, m_units.at(i), live);
        bool found = false;
        QTRY_COMPARE_WITH_TIMEOUT(controller.buffSize(QStringLiteral("cam-1"), found), 5, 20000);
        QVERIFY(!controller.image(QStringLiteral("cam-1"), true).isEmpty());
        QCOMPARE(controller.buffSize(QStringLiteral("cam-1"), found), left);
        controller.clear();
    }

    // While the decoder keeps up, nothing is dropped.
    void noDropsWhenKeepingUp()
    {
        DecompressThread thread(176, 144);
        for (int i = 0; i < DecompressThread::MaxLiveBacklog; ++i)
            thread.push(packet(m_units.at(i), true));
        QCOMPARE(thread.pendingPackets("cam-1"), DecompressThread::MaxLiveBacklog);
        QCOMPARE(thread.droppedPackets("cam-1"), qint64(0));
    }
};

QTEST_MAIN(TestLiveLatency)
#include "tst_livelatency.moc"
