/*
 * Runs generated H.264 clips through the decoding path at three levels: AVTools called directly, a
 * single DecompressThread, and a DecompressController with its pool of threads. In the full path a
 * pushed packet waits in its thread's input queue, is decoded and scaled there, is announced by
 * decompressFinished, and ends in the device's buffer in the controller. The tests check picture
 * sizes, the wait for a key frame after a loss, and the bound on each of these stores. Settings
 * live in the one Configuration instance, so a value written by one test stays in force for later
 * ones until it is set again. initTestCase has to come before everything else, as it makes the
 * settings and the FFmpeg set-up that the tests rely on.
 */
#include "video/core/avtools.h"
#include "video/core/decompresscontroller.h"
#include "video/core/decompressthread.h"
#include "h264clip.h"
#include "threadcounts.h"

#include "core/common/configuration.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

H264Clip::Params clipParams(int width, int height, int frames, int gop)
{
    H264Clip::Params params;
    params.width = width;
    params.height = height;
    params.frames = frames;
    params.gop = gop;
    return params;
}

// The parameter is used without a check, so the key must be one that Configuration already knows.
// The value outlives the calling test, which is why several tests write a usual value back at
// their end.
void setNumeric(const char *key, int value)
{
    Configuration::instance()->getParam(QLatin1String(key))->setValueAsVariant(value);
}

// These are globals because a Qt message handler is a plain function pointer and can't carry state
// of its own.
QStringList keptMessages;
QtMessageHandler previousHandler = nullptr;

// Records the text and then hands the message on, so it still reaches the test log.
// previousHandler must hold the handler that qInstallMessageHandler returned, since it is called
// without a check.
void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    keptMessages << text;
    previousHandler(type, context, text);
}

// Starts the controller's pool and feeds it a device's packets.
bool startAndFeed(DecompressController &controller, const QString &id, const QList<QByteArray> &packets)
{
    // The spy has to exist before init(), or an early signal would go unseen.
    QSignalSpy inited(&controller, &AbstractController::inited);
    controller.init();
    // wait() runs the event loop for up to 5 seconds and returns true only for a signal that comes
    // during the wait. Packets are pushed only after that, when the pool is ready.
    if (!inited.wait(5000))
        return false;
    for (const QByteArray &packet : packets)
        controller.push(id, 0, 0, packet);
    return true;
}

} // namespace

// Qt Test runs the private slots as test functions, with initTestCase first. A slot ending in
// _data fills the table for the slot of the same name, which then runs once per row.
class TestDecompress : public QObject
{
    Q_OBJECT

private:
    // Gives one packet per picture. With the default values, 12 pictures at a key-frame distance
    // of 25, only the first packet holds a key frame, so losing any packet would stop the output
    // for the rest of the clip. A clip that can't be made gives a warning and an empty list.
    QList<QByteArray> units(int width, int height, int frames = 12, int gop = 25)
    {
        H264Clip clip;
        if (!clip.make(clipParams(width, height, frames, gop), H264Clip::defaultCacheDir())) {
            qWarning() << clip.errorString();
            return {};
        }
        return clip.accessUnits();
    }

private slots:
    void initTestCase()
    {
        DecompressThread::registerSizeSettings();
        // Nothing is called on this object and it goes away at the end of the function; it is
        // built for what its constructor does.
        DecompressController registering(0);
        DecompressThread thread; // FFmpeg's once-per-process set-up
        // Called directly, so it runs in the test's own thread. Tests that use AVTools without any
        // DecompressThread depend on this having been done.
        thread.init();
    }

    void outputSize_data()
    {
        QTest::addColumn<int>("sourceWidth");
        QTest::addColumn<int>("sourceHeight");
        QTest::addColumn<int>("targetWidth");
        QTest::addColumn<int>("expectedHeight");
        // The height keeps the source's proportions and is rounded down: 1066 * 1080 / 1920 is
        // 599.6, which gives 599. The other two rows divide evenly, for example 352 * 720 / 1280 =
        // 198.
        QTest::newRow("1080p at 1066") << 1920 << 1080 << 1066 << 599;
        QTest::newRow("720p at 352") << 1280 << 720 << 352 << 198;
        QTest::newRow("4CIF at 352") << 704 << 576 << 352 << 288;
    }

    // The real decoder and scaler give pictures of that size, and the image
    // shares the pixel bytes.
    void outputSize()
    {
        QFETCH(int, sourceWidth);
        QFETCH(int, sourceHeight);
        QFETCH(int, targetWidth);
        QFETCH(int, expectedHeight);
        QCOMPARE(AVTools::scaledHeight(targetWidth, sourceWidth, sourceHeight), expectedHeight);

        const QList<QByteArray> packets = units(sourceWidth, sourceHeight, 3);
        QVERIFY(!packets.isEmpty());
        AVTools tools(0);
        QList<DecompressedData> frames;
        for (const QByteArray &packet : packets)
            frames += tools.decodeFrames(packet, targetWidth, 1);
        // Each packet must give its picture at once; a decoder that held pictures back would
        // return fewer frames than packets here.
        QCOMPARE(frames.size(), packets.size());
        for (const DecompressedData &frame : qAsConst(frames)) {
            QCOMPARE(frame.image.size(), QSize(targetWidth, expectedHeight));
            QCOMPARE(frame.image.format(), QImage::Format_RGB32);
            // Four bytes per pixel and no padding between rows: at 1066 x 599 that is 2554136
            // bytes.
            QCOMPARE(frame.data.size(), targetWidth * expectedHeight * 4);
            // constBits() and constData() are needed for this comparison, because the non-const
            // calls may detach and copy, and the addresses would then differ.
            QCOMPARE(static_cast<const void *>(frame.image.constBits()),
                     static_cast<const void *>(frame.data.constData()));
        }
    }

    // One AVTools gets a 352 x 288 stream and then a 1280 x 720 one, at the same target width. The
    // second picture must be 198 high, not 288, so nothing worked out for the first source size
    // may be kept for the next.
    void sourceSizeChange()
    {
        AVTools tools(0);
        const QList<QByteArray> small = units(352, 288, 2);
        const QList<QByteArray> large = units(1280, 720, 2);
        QCOMPARE(tools.decodeFrames(small.first(), 352, 0).first().image.size(), QSize(352, 288));
        const QList<DecompressedData> frames = tools.decodeFrames(large.first(), 352, 0);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(frames.first().image.size(), QSize(352, 198));
    }

    void badOutputSize_data()
    {
        QTest::addColumn<int>("targetWidth");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -5;
        QTest::newRow("huge") << 1000000;
    }

    // A width the scaler can't serve costs the frame, not the process.
    void badOutputSize()
    {
        QFETCH(int, targetWidth);
        AVTools tools(0);
        const QList<QByteArray> packets = units(352, 288, 2);
        // Must be set before the call that logs. It also makes the warning compulsory, since Qt
        // Test fails a test whose expected message never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("frame dropped")));
        QVERIFY(tools.decodeFrames(packets.at(0), targetWidth, 0).isEmpty());
        // This packet is not a key frame and builds on the one before. That it gives a picture
        // shows that the first packet was still decoded and counted, and only its output was
        // dropped.
        QCOMPARE(tools.decodeFrames(packets.at(1), 352, 0).size(), 1);
        // A source height of zero gives a height of zero.
        QCOMPARE(AVTools::scaledHeight(352, 352, 0), 0);
    }

    // The three lists of a row run in parallel and must have the same length: entry i holds a
    // picture's number, whether it is a key frame, and whether it should be accepted.
    void pictureNumbers_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QList<bool>>("keys");
        QTest::addColumn<QList<bool>>("accepted");
        QTest::newRow("in order") << QList<int>{0, 1, 2, 3} << QList<bool>{true, false, false, false}
                                  << QList<bool>{true, true, true, true};
        // Number 3 is missing, so 4 is refused, and so is 5 although it follows 4 directly: a gap
        // starts a wait that only a key frame ends.
        QTest::newRow("gap, no key frame") << QList<int>{0, 1, 2, 4, 5} << QList<bool>{true, false, false, false, false}
                                           << QList<bool>{true, true, true, false, false};
        QTest::newRow("gap ended by key frame")
            << QList<int>{0, 1, 2, 4, 5, 6} << QList<bool>{true, false, false, false, true, false}
            << QList<bool>{true, true, true, false, true, true};
        // A key frame needs no earlier picture, so 4 is accepted even though 3 never came.
        QTest::newRow("gap at a key frame") << QList<int>{0, 1, 2, 4} << QList<bool>{true, false, false, true}
                                            << QList<bool>{true, true, true, true};
        // The second 1 is refused but starts no wait, so 2 is still accepted as the successor of
        // the first 1.
        QTest::newRow("repeated number") << QList<int>{0, 1, 1, 2} << QList<bool>{true, false, false, false}
                                         << QList<bool>{true, true, false, true};
        // Before any key frame there is nothing to build on: 3 is refused, and 4 is accepted
        // because it is one.
        QTest::newRow("first picture not 0") << QList<int>{3, 4} << QList<bool>{false, true}
                                             << QList<bool>{false, true};
    }

    void pictureNumbers()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(QList<bool>, keys);
        QFETCH(QList<bool>, accepted);
        // A new object for each row, as acceptPicture() remembers the last number and whether it
        // is waiting for a key frame. The numbers must therefore be given in order.
        AVTools tools(0);
        for (int i = 0; i < numbers.size(); ++i)
            QCOMPARE(tools.acceptPicture(numbers.at(i), keys.at(i)), accepted.at(i));
    }

    // A lost packet in a real stream: nothing is shown until the next key
    // frame, which comes every 10 pictures here.
    void keyFrameWait()
    {
        // Key frames are at 0, 10 and 20, so a loss at 5 falls in the middle of the first group.
        const QList<QByteArray> packets = units(352, 288, 30, 10);
        QVERIFY(!packets.isEmpty());
        AVTools tools(0);
        QList<int> shown;
        for (int i = 0; i < packets.size(); ++i) {
            if (i == 5)
                continue;
            if (!tools.decodeFrames(packets.at(i), 176, 0).isEmpty())
                shown.append(i);
        }
        // Packets 6 to 9 arrive but give nothing, as they build on the lost one. From the key
        // frame at 10 on, all 20 remaining pictures are shown, which makes 25 in all.
        QList<int> expected{0, 1, 2, 3, 4};
        for (int i = 10; i < 30; ++i)
            expected.append(i);
        QCOMPARE(shown, expected);
    }

    void garbageInput()
    {
        AVTools tools(0);
        QByteArray junk(4096, '\0');
        // A fixed formula keeps a failure repeatable. The bytes start 0, 239, 222, and because the
        // factor is odd they run through all 256 values before they repeat.
        for (int i = 0; i < junk.size(); ++i)
            junk[i] = char((i * 7919) & 0xff);
        QVERIFY(tools.decodeFrames(junk, 352, 0).isEmpty());
        QVERIFY(tools.decodeFrames(QByteArray(), 352, 0).isEmpty());
        const QList<QByteArray> packets = units(352, 288, 2);
        // The same object must still decode a real stream after the junk and the empty packet.
        QCOMPARE(tools.decodeFrames(packets.first(), 352, 0).size(), 1);
    }

    // The image keeps its pixels when every other holder of them is gone.
    void frameOwnsPixels()
    {
        // Declared outside the block so that it outlives the byte array and both DecompressedData
        // objects.
        QImage image;
        {
            QByteArray pixels(4 * 4 * 2, '\0');
            // RGB32 pixels lie in memory as blue, green, red on a little-endian machine, so the
            // bytes 0x11, 0x22, 0x33 are read below as red 0x33, green 0x22 and blue 0x11.
            pixels[0] = char(0x11);
            pixels[1] = char(0x22);
            pixels[2] = char(0x33);
            DecompressedData frame = DecompressedData::fromPixels(pixels, 4, 2);
            DecompressedData copy = frame;
            image = copy.image;
            // The same address means that neither fromPixels() nor the copies made on the way
            // duplicated the pixels; they all share one block.
            QCOMPARE(static_cast<const void *>(image.constBits()), static_cast<const void *>(pixels.constData()));
        }
        QByteArray scribble(4 * 4 * 2, char(0x7f)); // likely to reuse the freed block
        Q_UNUSED(scribble)
        QCOMPARE(image.pixel(0, 0), qRgb(0x33, 0x22, 0x11));
        // A picture of 4 x 2 needs 32 bytes. Ten bytes are too few and must give a null image
        // rather than one that reads past its data; in the next line the size fits but a width of
        // 0 has the same result.
        QVERIFY(DecompressedData::fromPixels(QByteArray(10, '\0'), 4, 2).image.isNull());
        QVERIFY(DecompressedData::fromPixels(QByteArray(32, '\0'), 0, 2).image.isNull());
    }

    void inputLimit()
    {
        DecompressThread thread(352, 288); // not started: nothing takes the packets
        DecompressThread::DecompressData packet;
        packet.id = QStringLiteral("cam");
        // The content doesn't matter, since nothing decodes it. 114 packets is the most this queue
        // holds before it is cut back.
        for (int i = 0; i < 114; ++i) {
            packet.data = QByteArray::number(i);
            thread.push(packet);
        }
        QCOMPARE(thread.pendingPackets(packet.id), 114);
        packet.data = QByteArray::number(114);
        thread.push(packet);
        // The 115th packet takes the queue over its limit, and 15 packets go at once to leave 100.
        // Cutting in batches means that a full queue isn't trimmed again at every push.
        QCOMPARE(thread.pendingPackets(packet.id), 100);
    }

    // A live device that is behind loses its oldest packets, up to a key
    // frame; the line that says so gives the id, which is the server's and
    // of any length, as a size and a start only.
    void liveBacklogLineIsBounded()
    {
        // A key frame every 4 pictures gives the trimming several places to stop at within the 24
        // packets.
        const QList<QByteArray> packets = units(176, 144, 24, 4);
        QVERIFY(!packets.isEmpty());
        DecompressThread thread(176, 144); // not started: the packets wait
        DecompressThread::DecompressData packet;
        // The prefix of 4 characters and the 100000 that follow make the 100004 that the log line
        // has to name.
        packet.id = QStringLiteral("cam-") + QString(100000, QLatin1Char('x'));
        packet.live = true;
        keptMessages.clear();
        previousHandler = qInstallMessageHandler(keepMessage);
        for (const QByteArray &data : packets) {
            packet.data = data;
            thread.push(packet);
        }
        // The handler is put back before the first check, because a failing QVERIFY leaves the
        // function and would otherwise leave keepMessage installed for the tests that follow.
        qInstallMessageHandler(previousHandler);
        QVERIFY(thread.droppedPackets(packet.id) > 0);
        const QStringList lines = keptMessages.filter(QStringLiteral("BACKLOG"));
        // Without this check the loop below would pass when no line was logged at all.
        QVERIFY(!lines.isEmpty());
        for (const QString &line : lines) {
            QVERIFY2(line.size() < 1000, qPrintable(QStringLiteral("a line of %1 characters").arg(line.size())));
            QVERIFY2(line.contains(QStringLiteral("(100004 characters)")), qPrintable(line));
        }
    }

    // Frames nobody takes pile up to the newest 100 only.
    void outputLimit()
    {
        const QList<QByteArray> packets = units(176, 144, 150, 150);
        QVERIFY(!packets.isEmpty());
        DecompressThread thread(64, 0);
        int notices = 0;
        // Serves as the context of the connection. It lives in the test's thread, so the queued
        // lambda runs there and the counter needs no lock. It is declared after the counter and so
        // destroyed before it, which ends the connection while the counter still exists.
        QObject receiver;
        connect(&thread, &DecompressThread::decompressFinished, &receiver, [&notices]() { ++notices; },
                Qt::QueuedConnection);
        thread.go();
        thread.start();
        DecompressThread::DecompressData packet;
        packet.id = QStringLiteral("cam");
        for (int i = 0; i < packets.size(); ++i) {
            packet.data = packets.at(i);
            thread.push(packet);
            // Waiting after every 50 packets keeps the input queue under its own limit. Otherwise
            // packets could be dropped there, and with the clip's single key frame no later
            // picture would be decoded.
            if (i % 50 == 49)
                QTRY_COMPARE(thread.pendingPackets(packet.id), 0);
        }
        // One notice per decoded packet.
        QTRY_COMPARE_WITH_TIMEOUT(notices, packets.size(), 20000);
        const QList<DecompressedData> frames = thread.image(packet.id);
        // There were 150 notices but only the last 100 frames are left, so a notice doesn't
        // promise that its frame is still there.
        QCOMPARE(frames.size(), DecompressThread::MaxFrames);
        // image() takes the frames out, so a second call finds nothing.
        QVERIFY(thread.image(packet.id).isEmpty());
    }

    // A device stays on the thread that got its first packet, also before
    // that thread made its decoder; new devices go to the least loaded.
    void threadAssignment()
    {
        // Set before init(), which makes the threads.
        setNumeric("Core.Decompress.Thread.Count", 2);
        DecompressController controller(0);
        QSignalSpy inited(&controller, &AbstractController::inited);
        controller.init();
        QVERIFY(inited.wait(5000));
        const QList<DecompressThread *> threads = controller.threads();
        QCOMPARE(threads.size(), 2);
        controller.push(QStringLiteral("a"), 0, 0, QByteArray("x"));
        controller.push(QStringLiteral("b"), 0, 0, QByteArray("x"));
        controller.push(QStringLiteral("a"), 0, 0, QByteArray("x"));
        // Both threads hold one device at this point, and a tie goes to the first thread. Load is
        // counted in devices: the extra packet for "a" doesn't push "c" to the second thread.
        controller.push(QStringLiteral("c"), 0, 0, QByteArray("x"));
        QVERIFY(threads.at(0)->holdsDevice(QStringLiteral("a")));
        QVERIFY(threads.at(1)->holdsDevice(QStringLiteral("b")));
        QVERIFY(threads.at(0)->holdsDevice(QStringLiteral("c")));
        QVERIFY(!threads.at(1)->holdsDevice(QStringLiteral("a")));
        // The device is assigned within push(), but its decoder is made later on the worker
        // thread, so this has to be waited for while holdsDevice() can be checked at once.
        QTRY_VERIFY(threads.at(0)->containsContext(QStringLiteral("a")));
        controller.clearDeviceData(QStringLiteral("a"));
        // No waiting here: both the assignment and the decoder must be gone when clearDeviceData()
        // returns.
        QVERIFY(!threads.at(0)->holdsDevice(QStringLiteral("a")));
        QVERIFY(!threads.at(0)->containsContext(QStringLiteral("a")));
        // With "a" gone each thread holds one device again, "c" and "b", so the tie sends "d" to
        // the first one.
        controller.push(QStringLiteral("d"), 0, 0, QByteArray("x"));
        QVERIFY(threads.at(0)->holdsDevice(QStringLiteral("d")));
        controller.clear();
    }

    void threadCount_data() { addThreadCountRows(); }

    void threadCount()
    {
        QFETCH(int, setting);
        QFETCH(int, threads);
        // The expected warning has to be announced before init() reads the setting.
        expectThreadCountWarning("Core.Decompress.Thread.Count", setting);
        setNumeric("Core.Decompress.Thread.Count", setting);
        DecompressController controller(0);
        QSignalSpy inited(&controller, &AbstractController::inited);
        controller.init();
        // The threads are there as soon as init() returns, while the signal that they are ready
        // comes later through the event loop.
        QCOMPARE(controller.threads().size(), threads);
        QVERIFY(inited.wait(5000));
        QCOMPARE(inited.count(), 1);
        QCOMPARE(inited.first().first().toBool(), true);
        controller.init(); // a ready pool answers at once and makes nothing
        QCOMPARE(inited.count(), 2);
        QCOMPARE(controller.threads().size(), threads);
        controller.clear();
        QVERIFY(controller.threads().isEmpty());
        // A second clear() on an empty pool must do no harm.
        controller.clear();
        setNumeric("Core.Decompress.Thread.Count", 2);
    }

    void frameBuffer_data()
    {
        QTest::addColumn<int>("bufferSize");
        QTest::addColumn<int>("kept");
        QTest::newRow("defaults") << 5 << 5;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("none") << 0 << 0;
    }

    // Decoded frames of a device end up in its buffer, bounded by the
    // smaller of the two buffer settings, oldest first.
    void frameBuffer()
    {
        QFETCH(int, bufferSize);
        QFETCH(int, kept);
        // Only one of the two buffer settings is changed; the rows stay at or below 5, so this one
        // decides the bound.
        setNumeric("Video.Decompress.BufferSize", bufferSize);
        setNumeric("Video.Decompress.Width", 352);
        DecompressController controller(0);
        QVERIFY(startAndFeed(controller, QStringLiteral("cam"), units(704, 576, 12)));
        bool found = false;
        QTRY_VERIFY(controller.threads().first()->pendingPackets(QStringLiteral("cam")) == 0);
        // found tells whether the device has a buffer at all. In the row with size 0 the buffer
        // must exist and be empty, which the count alone couldn't show.
        QTRY_VERIFY_WITH_TIMEOUT(controller.buffSize(QStringLiteral("cam"), found) == kept && found, 10000);
        // Give late notices a chance: the bound holds whatever arrives.
        QTest::qWait(100);
        QCOMPARE(controller.buffSize(QStringLiteral("cam"), found), kept);

        if (kept == 0) {
            QVERIFY(controller.image(QStringLiteral("cam"), true).isEmpty());
        } else {
            // Each call takes one frame out: from 5 frames the sizes go 4, 3, 2, 1.
            for (int left = kept; left > 1; --left) {
                const DecompressedData frame = controller.image(QStringLiteral("cam"), true);
                QCOMPARE(frame.image.size(), QSize(352, 288));
                QCOMPARE(controller.buffSize(QStringLiteral("cam"), found), left - 1);
            }
            // The last frame is handed out but not removed, so a viewer always has a picture to
            // show. The next call returns the very same bytes.
            const DecompressedData last = controller.image(QStringLiteral("cam"), true);
            QVERIFY(!last.isEmpty());
            QCOMPARE(controller.buffSize(QStringLiteral("cam"), found), 1);
            QCOMPARE(controller.image(QStringLiteral("cam"), true).data.constData(), last.data.constData());
        }
        // Stopping the pool empties the buffers: their frames belong to the
        // closed session.
        controller.clear();
        QVERIFY(controller.image(QStringLiteral("cam"), true).isEmpty());
        // Called only for found: after clear() the device has no buffer, which differs from having
        // an empty one.
        controller.buffSize(QStringLiteral("cam"), found);
        QVERIFY(!found);
        controller.clearBuff();
        QVERIFY(controller.image(QStringLiteral("cam"), true).isEmpty());
        QVERIFY(controller.image(QStringLiteral("nobody"), true).image.isNull());
        controller.buffSize(QStringLiteral("nobody"), found);
        QVERIFY(!found);
        setNumeric("Video.Decompress.BufferSize", 5);
    }

    // However large the setting, a device keeps no more than 100 frames; the
    // correction is logged once, not at every frame.
    void bufferSizeIsBounded()
    {
        // The smaller of the two settings counts, so this one is raised well above 100; otherwise
        // it would set the bound and hide the one under test.
        setNumeric("Video.LastFrame.BufferSize", 1000);
        setNumeric("Video.Decompress.BufferSize", 1000000);
        setNumeric("Video.Decompress.Width", 176);
        const QList<QByteArray> packets = units(176, 144, 150, 150);
        QVERIFY(!packets.isEmpty());
        DecompressController controller(0);
        QTest::ignoreMessage(QtWarningMsg, "Setting Video.Decompress.BufferSize 1000000 is outside 0..100; 100 is used");
        // Started with no packets, as the 150 are pushed below in portions that the input queue
        // can hold.
        QVERIFY(startAndFeed(controller, QStringLiteral("cam"), {}));
        for (int i = 0; i < packets.size(); ++i) {
            controller.push(QStringLiteral("cam"), 0, 0, packets.at(i));
            if (i % 50 == 49) {
                for (DecompressThread *thread : controller.threads())
                    QTRY_COMPARE_WITH_TIMEOUT(thread->pendingPackets(QStringLiteral("cam")), 0, 20000);
            }
        }
        bool found = false;
        // Waits with >= so that a buffer growing past the bound ends the wait too and is then
        // caught by the exact comparison below.
        QTRY_VERIFY_WITH_TIMEOUT(controller.buffSize(QStringLiteral("cam"), found) >= 100, 20000);
        // Let the last notices arrive: the bound holds whatever comes.
        QTest::qWait(300);
        QCOMPARE(controller.buffSize(QStringLiteral("cam"), found), 100);
        controller.clear();
        controller.clearBuff();
        setNumeric("Video.Decompress.BufferSize", 5);
        setNumeric("Video.LastFrame.BufferSize", 5);
    }

    // After a device is forgotten its next packet starts a fresh decoder.
    void clearDeviceData()
    {
        DecompressController controller(0);
        const QList<QByteArray> packets = units(352, 288, 12);
        QVERIFY(startAndFeed(controller, QStringLiteral("cam"), packets));
        bool found = false;
        QTRY_VERIFY(controller.buffSize(QStringLiteral("cam"), found) > 0);
        controller.clearDeviceData(QStringLiteral("cam"));
        controller.buffSize(QStringLiteral("cam"), found);
        QVERIFY(!found);
        // A notice of a frame decoded just before the clear, delivered after
        // it, brings no buffer back.
        for (DecompressThread *thread : controller.threads())
            emit thread->decompressFinished(QStringLiteral("cam"));
        // Gives notices that were queued to this thread time to be delivered before the buffer is
        // looked for again.
        QTest::qWait(100);
        controller.buffSize(QStringLiteral("cam"), found);
        QVERIFY(!found);
        for (DecompressThread *thread : controller.threads())
            QVERIFY(!thread->containsContext(QStringLiteral("cam")));
        // The clip starts again from its key frame, which the fresh decoder needs before it can
        // show anything.
        for (const QByteArray &packet : packets)
            controller.push(QStringLiteral("cam"), 0, 0, packet);
        QTRY_VERIFY(controller.buffSize(QStringLiteral("cam"), found) > 0);
        controller.clear();
    }
};

// The moc file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestDecompress)
#include "tst_decompress.moc"
