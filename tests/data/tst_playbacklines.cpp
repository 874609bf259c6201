// Timeline pictures stored by renderer threads while the GUI thread reads
// them and a new pull drops them.
#include "video/core/playbackcontroller.h"

#include <QElapsedTimer>
#include <QImage>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

// Stores pictures in a PlaybackController by record id and reads them back, first on one thread,
// then with four threads storing while the test thread reads and pulls fragments. Apart from the
// controller, the threads share only an atomic flag that ends their loops. The renderers are
// joined before the last checks, so these see a settled set of pictures.
class TestPlaybackLines : public QObject
{
    Q_OBJECT

private slots:
    void storeAndRead();
    void threadsStoreWhileGuiReads();
};

void TestPlaybackLines::storeAndRead()
{
    PlaybackController controller(-1);
    QVERIFY(controller.line("rec-1").isNull());
    QImage picture(3000, 24, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    controller.setLine("rec-1", picture);
    QCOMPARE(controller.line("rec-1"), picture);
    QImage other(3000, 24, QImage::Format_ARGB32_Premultiplied);
    other.fill(Qt::blue);
    controller.setLine("rec-1", other);
    QCOMPARE(controller.line("rec-1").pixelColor(0, 0), QColor(Qt::blue));
    // A pull drops the pictures of its computer's records only.
    controller.pullFragments("node-none", QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime());
    QCOMPARE(controller.line("rec-1").pixelColor(0, 0), QColor(Qt::blue));
    controller.clearLines();
    QVERIFY(controller.line("rec-1").isNull());
}

void TestPlaybackLines::threadsStoreWhileGuiReads()
{
    PlaybackController controller(-1);
    std::atomic<bool> run{true};
    std::vector<std::thread> renderers;
    for (int t = 0; t < 4; ++t) {
        renderers.emplace_back([&controller, &run, t] {
            int round = 0;
            // At least 50 rounds run even if the flag falls early, so each of the thread's eight
            // ids is written six times or more.
            while (run.load() || round < 50) {
                QImage picture(300, 24, QImage::Format_ARGB32_Premultiplied);
                picture.fill(QColor::fromHsv((t * 60 + round) % 360, 200, 200));
                controller.setLine(QStringLiteral("rec-%1-%2").arg(t).arg(round % 8), picture);
                ++round;
            }
            controller.setLine(QStringLiteral("rec-%1-last").arg(t), QImage(300, 24, QImage::Format_ARGB32));
        });
    }
    int seen = 0;
    QElapsedTimer running;
    running.start();
    // Reads until the renderers have been seen storing, however slowly they start.
    for (int i = 0; i < 2000 || (seen < 10 && running.elapsed() < 10000); ++i) {
        // Since 4 divides 8, i picks only eight of the 32 ids: i = 5 reads rec-1-5, while rec-0-5
        // is never asked for. A null picture is allowed here, as the id may not be stored yet.
        const QImage picture = controller.line(QStringLiteral("rec-%1-%2").arg(i % 4).arg(i % 8));
        if (!picture.isNull()) {
            QCOMPARE(picture.size(), QSize(300, 24));
            ++seen;
        }
        if (i % 500 == 0)
            controller.pullFragments("node-none", QDateTime(), QDateTime());
    }
    // The flag must fall before the joins, or the renderers would loop on and join would never
    // return.
    run = false;
    for (std::thread &renderer : renderers)
        renderer.join();
    QVERIFY(seen > 0);
    for (int t = 0; t < 4; ++t)
        QVERIFY(!controller.line(QStringLiteral("rec-%1-last").arg(t)).isNull());
}

QTEST_GUILESS_MAIN(TestPlaybackLines)
#include "tst_playbacklines.moc"
