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
