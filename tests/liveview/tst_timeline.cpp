#include "video/view/makefragmentsthread.h"
#include "video/view/timelinequickitem.h"

#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/videoapplication.h"

#include "../data/datafixture.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

typedef QList<QPair<int, int>> Spans;
typedef QMap<QString, QVariant> Entries;

Q_DECLARE_METATYPE(MakeFragmentsThread::Record)

namespace {

const QDateTime Day(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
const QColor Grey(162, 162, 162);

PlaybackRecord::Fragment fragment(const QDateTime &begin, const QDateTime &end, int color)
{
    PlaybackRecord::Fragment f;
    f.begin = begin;
    f.end = end;
    f.color = color;
    return f;
}

MakeFragmentsThread::Record listRecord(const PlaybackRecord::FragmentList &fragments)
{
    return MakeFragmentsThread::Record{QStringLiteral("rec-1"), fragments, QBitArray()};
}

MakeFragmentsThread::Record bitmapRecord(const QByteArray &bytes)
{
    QBitArray bits(bytes.size() * 8);
    for (int i = 0; i < bits.size(); ++i)
        bits.setBit(i, (bytes.at(i / 8) >> (i % 8)) & 1);
    return MakeFragmentsThread::Record{QStringLiteral("rec-1"), PlaybackRecord::FragmentList(), bits};
}

// Painted columns of the middle row: [first, last] runs of one colour.
QList<QPair<int, int>> spans(const QImage &picture, QList<QColor> *colours)
{
    QList<QPair<int, int>> runs;
    for (int x = 0; x < picture.width(); ++x) {
        const QColor pixel = picture.pixelColor(x, picture.height() / 2);
        if (pixel.alpha() == 0)
            continue;
        if (!runs.isEmpty() && runs.last().second == x - 1 && colours->last() == pixel) {
            runs.last().second = x;
        } else {
            runs << qMakePair(x, x);
            *colours << pixel;
        }
    }
    return runs;
}

DeviceTypeViewController::DevicesViewMap listedSources()
{
    DeviceTypeViewController::DevicesViewMap map;
    map[DeviceTypeViewController::ViewCamera].insert(QStringLiteral("rec-1"), QVariantMap{{"id", "rec-1"}});
    map[DeviceTypeViewController::ViewCamera].insert(QStringLiteral("rec-other"), QVariantMap{{"id", "rec-other"}});
    map[DeviceTypeViewController::ViewMicrophone].insert(QStringLiteral("rec-2"), QVariantMap{{"id", "rec-2"}});
    return map;
}

// What the item paints at that size.
QImage paintItem(TimeLineQuickItem &item, int width, int height)
{
    item.setSize(QSizeF(width, height));
    QImage target(width, height, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    item.paint(&painter);
    return target;
}

// A whole picture of one colour.
QImage filled(const QColor &colour)
{
    QImage picture(3000, 24, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    return picture;
}

// The item shows that record of that server under that window.
void showWindow(TimeLineQuickItem &item, int serverId, const QString &recordId, const QDateTime &from,
                const QDateTime &to)
{
    item.setServerId(serverId);
    item.setDeviceId(recordId);
    item.setWindowStart(from);
    item.setWindowEnd(to);
    item.updatePixmap();
}

} // namespace

// Recording pictures painted by the renderer thread, and the timeline item
// that shows them.
class TestTimeline : public QObject
{
    Q_OBJECT

private:
    MediaServerPtr m_server;

private slots:
    void initTestCase()
    {
        DataFixture::loadSettings(QStringLiteral("liveview_timeline"));
        VideoApplication::EditServer record;
        record.address = QStringLiteral("http://127.0.0.1:9");
        record.title = QStringLiteral("Offline");
        record.user = QStringLiteral("nobody");
        QString error;
        m_server = VideoApplication::instance()->server(VideoApplication::instance()->addServer(record, error));
        QVERIFY2(m_server, qPrintable(error));
    }

    void picture_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<MakeFragmentsThread::Record>("record");
        QTest::addColumn<Spans>("expected");
        QTest::addColumn<QList<QColor>>("colours");

        const QDateTime end = Day.addDays(1);
        QTest::newRow("bitmap byte 38") << Day << end << Day << bitmapRecord(QByteArray(1, char(38)))
                                        << Spans{{0, 0}, {1, 1}, {2, 2}}
                                        << QList<QColor>{QColor(115, 139, 199), QColor(234, 70, 60),
                                                         QColor(115, 139, 199)};
        QTest::newRow("bitmap both bits") << Day << end << Day << bitmapRecord(QByteArray(1, char(0x0f)))
                                          << Spans{{0, 1}} << QList<QColor>{QColor(116, 160, 85)};
        QTest::newRow("bitmap past the picture")
            << Day << end << Day << bitmapRecord(QByteArray(800, char(0x55))) << Spans{{0, 2999}}
            << QList<QColor>{QColor(234, 70, 60)};
        const QDateTime six = Day.addSecs(6 * 3600);
        const QDateTime noon = Day.addSecs(12 * 3600);
        for (int colour : {0, 18, -1}) {
            QTest::newRow(qPrintable(QStringLiteral("colour %1 is black").arg(colour)))
                << Day << end << Day << listRecord({fragment(six, noon, colour)}) << Spans{{750, 1499}}
                << QList<QColor>{QColor(0, 0, 0)};
        }
        QTest::newRow("colour 17 is grey") << Day << end << Day << listRecord({fragment(six, noon, 17)})
                                           << Spans{{750, 1499}} << QList<QColor>{Grey};
        QTest::newRow("start 12 hours before from")
            << Day << end << Day.addSecs(-12 * 3600) << listRecord({fragment(six, noon, 1)}) << Spans{{2250, 2999}}
            << QList<QColor>{QColor(234, 70, 60)};
        QTest::newRow("later fragments paint over earlier")
            << Day << end << Day << listRecord({fragment(six, noon, 1), fragment(six.addSecs(3 * 3600), noon, 2)})
            << Spans{{750, 1124}, {1125, 1499}} << QList<QColor>{QColor(234, 70, 60), QColor(115, 139, 199)};
        const QDateTime fortyDays = Day.addDays(40);
        QTest::newRow("40 days, last day at the right end")
            << Day << fortyDays << Day << listRecord({fragment(fortyDays.addDays(-1), fortyDays, 3)})
            << Spans{{2925, 2999}} << QList<QColor>{QColor(215, 100, 0)};
        QTest::newRow("empty range paints nothing")
            << Day << Day << Day << listRecord({fragment(six, noon, 1)}) << Spans() << QList<QColor>();
        QTest::newRow("reversed range paints nothing")
            << end << Day << Day << listRecord({fragment(six, noon, 1)}) << Spans() << QList<QColor>();
    }

    void picture()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QDateTime, start);
        QFETCH(MakeFragmentsThread::Record, record);
        QFETCH(Spans, expected);
        QFETCH(QList<QColor>, colours);
        MakeFragmentsThread renderer(DeviceTypeViewController::DevicesViewMap(), from, to, start, 1, -1);
        const QImage image = renderer.picture(record);
        QCOMPARE(image.size(), QSize(3000, 24));
        QList<QColor> painted;
        QCOMPARE(spans(image, &painted), expected);
        QCOMPARE(painted, colours);
        QCOMPARE(image.pixelColor(0, 0).alpha() == 0, expected.isEmpty() || expected.first().first > 0);
    }

    // The renderer thread paints every listed source its snapshot holds,
    // stores the pictures with the server and marks their entries.
    void rendererThread()
    {
        MakeFragmentsThread renderer(listedSources(), Day, Day.addDays(1), Day, 7, m_server->id());
        renderer.setRecords({bitmapRecord(QByteArray(1, char(1))),
                             MakeFragmentsThread::Record{QStringLiteral("rec-2"), {}, QBitArray()}});
        renderer.start();
        QVERIFY(renderer.wait(30000));
        QCOMPARE(renderer.taskId(), 7);
        const DeviceTypeViewController::DevicesViewMap result = renderer.devMap();
        const QVariantMap painted = result.value(DeviceTypeViewController::ViewCamera).value("rec-1").toMap();
        QCOMPARE(painted.value("fragments"), QVariant(QVariantList()));
        QCOMPARE(painted.value("color"), QVariant(QString()));
        QVERIFY(result.value(DeviceTypeViewController::ViewMicrophone).value("rec-2").toMap().contains("fragments"));
        QCOMPARE(result.value(DeviceTypeViewController::ViewCamera).value("rec-other").toMap(),
                 QVariantMap({{"id", "rec-other"}}));
        PlaybackController *playback = m_server->playbackController();
        QCOMPARE(playback->line("rec-1").size(), QSize(3000, 24));
        QCOMPARE(playback->line("rec-1").pixelColor(0, 12), QColor(234, 70, 60));
        QCOMPARE(playback->line("rec-2").size(), QSize(3000, 24));
        QVERIFY(playback->line("rec-other").isNull());
    }

    void rendererOfMissingServerStoresNothing()
    {
        MakeFragmentsThread renderer(listedSources(), Day, Day.addDays(1), Day, 1, 4711);
        renderer.setRecords({bitmapRecord(QByteArray(1, char(1)))});
        renderer.start();
        QVERIFY(renderer.wait(30000));
        QVERIFY(renderer.devMap().value(DeviceTypeViewController::ViewCamera).value("rec-1").toMap().contains("color"));
    }

    void itemProperties()
    {
        TimeLineQuickItem item;
        QSignalSpy device(&item, &TimeLineQuickItem::deviceIdChanged);
        QSignalSpy server(&item, &TimeLineQuickItem::serverIdChanged);
        QCOMPARE(item.getServerId(), -1);
        item.setServerId(-1);
        item.setDeviceId(QString());
        QVERIFY(server.isEmpty() && device.isEmpty());
        item.setServerId(m_server->id());
        item.setDeviceId("rec-1");
        QCOMPARE(server.size(), 1);
        QCOMPARE(device.first().first(), QVariant("rec-1"));
    }

    // Every paint scales from the stored picture, so growing the item after
    // a small paint shows the strip as sharp as painting it large at once.
    void resizingNeverBlurs()
    {
        QImage strip(3000, 24, QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::transparent);
        for (int x = 0; x < 3000; x += 20)
            QPainter(&strip).fillRect(x, 0, 10, 24, QColor(234, 70, 60));
        m_server->playbackController()->setLine("rec-strip", strip);

        TimeLineQuickItem item;
        item.setServerId(m_server->id());
        item.setDeviceId("rec-strip");
        item.updatePixmap();
        paintItem(item, 300, 12);
        const QImage grown = paintItem(item, 600, 24);
        TimeLineQuickItem fresh;
        fresh.setServerId(m_server->id());
        fresh.setDeviceId("rec-strip");
        fresh.updatePixmap();
        const QImage direct = paintItem(fresh, 600, 24);
        QCOMPARE(grown, direct);
        QCOMPARE(grown, QPixmap::fromImage(strip).scaled(600, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    // A picture is stored with the window it was painted for: from its
    // start, as long as the range it was asked for.
    void pictureKnowsItsWindow()
    {
        const QDateTime start = Day.addSecs(-12 * 3600);
        MakeFragmentsThread renderer(listedSources(), Day, Day.addDays(1), start, 8, m_server->id());
        renderer.setRecords({bitmapRecord(QByteArray(1, char(1)))});
        renderer.start();
        QVERIFY(renderer.wait(30000));
        const PlaybackController::Line line = m_server->playbackController()->windowedLine("rec-1");
        QCOMPARE(line.picture.size(), QSize(3000, 24));
        QCOMPARE(line.from, start);
        QCOMPARE(line.to, start.addDays(1));
    }

    // A strip shows only the picture of the window under its ruler: after
    // a move or a zoom, the picture of the window before is not drawn, and
    // the strip is pending until the new one is stored.
    void stripShowsOnlyThePictureOfItsWindow_data()
    {
        QTest::addColumn<QDateTime>("pictureFrom");
        QTest::addColumn<QDateTime>("pictureTo");
        QTest::addColumn<QDateTime>("windowFrom");
        QTest::addColumn<QDateTime>("windowTo");
        QTest::addColumn<bool>("shown");

        const QDateTime hour = Day.addSecs(22 * 3600);
        const QDateTime later = hour.addSecs(3600);
        QTest::newRow("its own window") << hour << later << hour << later << true;
        QTest::newRow("the same window at another offset")
            << hour << later << hour.toOffsetFromUtc(3 * 3600) << later.toOffsetFromUtc(3 * 3600) << true;
        QTest::newRow("moved half a window earlier")
            << hour << later << hour.addSecs(-1800) << later.addSecs(-1800) << false;
        QTest::newRow("zoomed out about the same centre")
            << hour << later << hour.addSecs(-3600) << later.addSecs(3600) << false;
        QTest::newRow("a millisecond apart") << hour << later << hour.addMSecs(1) << later.addMSecs(1) << false;
        QTest::newRow("no picture yet") << QDateTime() << QDateTime() << hour << later << false;
        QTest::newRow("no window given") << hour << later << QDateTime() << QDateTime() << true;
    }

    void stripShowsOnlyThePictureOfItsWindow()
    {
        QFETCH(QDateTime, pictureFrom);
        QFETCH(QDateTime, pictureTo);
        QFETCH(QDateTime, windowFrom);
        QFETCH(QDateTime, windowTo);
        QFETCH(bool, shown);
        PlaybackController *playback = m_server->playbackController();
        playback->removeLines({"rec-window"});
        if (pictureFrom.isValid())
            playback->setLine("rec-window", filled(QColor(234, 70, 60)), pictureFrom, pictureTo);
        TimeLineQuickItem item;
        showWindow(item, m_server->id(), "rec-window", windowFrom, windowTo);
        QCOMPARE(item.isPending(), !shown);
        QCOMPARE(paintItem(item, 300, 12).pixelColor(150, 6).alpha() > 0, shown);
    }

    // The picture of the new window, once stored, ends the pending state.
    void stripTakesThePictureOfItsNewWindow()
    {
        const QDateTime from = Day.addSecs(21 * 3600);
        const QDateTime to = from.addSecs(3600);
        PlaybackController *playback = m_server->playbackController();
        playback->setLine("rec-moving", filled(QColor(234, 70, 60)), from, to);
        TimeLineQuickItem item;
        showWindow(item, m_server->id(), "rec-moving", from, to);
        QVERIFY(!item.isPending());

        QSignalSpy pending(&item, &TimeLineQuickItem::pendingChanged);
        item.setWindowStart(from.addSecs(-1800));
        item.setWindowEnd(to.addSecs(-1800));
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().first(), QVariant(true));
        QCOMPARE(paintItem(item, 300, 12).pixelColor(150, 6).alpha(), 0);

        playback->setLine("rec-moving", filled(QColor(115, 139, 199)), from.addSecs(-1800), to.addSecs(-1800));
        QTRY_COMPARE(pending.size(), 2);
        QCOMPARE(pending.last().first(), QVariant(false));
        QCOMPARE(paintItem(item, 300, 12).pixelColor(150, 6), QColor(115, 139, 199));
    }

    void itemWithoutPictureDrawsNothing()
    {
        TimeLineQuickItem item;
        item.setServerId(m_server->id());
        item.setDeviceId("rec-none");
        item.updatePixmap();
        const QImage target = paintItem(item, 100, 10);
        QCOMPARE(target.pixelColor(50, 5).alpha(), 0);
    }
};

QTEST_MAIN(TestTimeline)
#include "tst_timeline.moc"
