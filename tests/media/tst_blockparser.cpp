#include "video/core/channelcontroller.h"
#include "video/core/recvdatathread.h"
#include "threadcounts.h"

#include "core/common/configuration.h"

#include <QSignalSpy>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray headerLength(qint32 length)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<qint32>(length, bytes.data());
    return bytes;
}

QByteArray block(const QByteArray &header, const QByteArray &payload)
{
    return headerLength(header.size()) + header + payload;
}

QByteArray videoBlock(const QByteArray &payload, int width = 0, int height = 0)
{
    QByteArray header = "{\"DataLen\":" + QByteArray::number(payload.size());
    if (width > 0)
        header += ",\"Resolution\":{\"Width\":" + QByteArray::number(width) + ",\"Height\":"
                  + QByteArray::number(height) + "}";
    header += ",\"Codec\":\"H264\"}";
    return block(header, payload);
}

typedef QPair<QByteArray, QVariantMap> Block;

QList<Block> drain(RecvDataThread::ChannelData &parser)
{
    QList<Block> blocks;
    for (;;) {
        const Block next = parser.getDataBlock();
        if (next.first.isEmpty())
            return blocks;
        blocks.append(next);
    }
}

// Collects a receive thread's signals on the test's thread; a QSignalSpy
// would record them on the emitting thread.
class BlockCollector : public QObject
{
public:
    explicit BlockCollector(RecvDataThread *thread)
    {
        connect(thread, &RecvDataThread::dataRecv, this,
                [this](const QString &id, const QVariantMap &header, const QByteArray &payload) {
                    blocks.append({id, header, payload});
                }, Qt::QueuedConnection);
        connect(thread, &RecvDataThread::dataError, this,
                [this](const QString &id, const QString &reason) { errors.append({id, reason}); },
                Qt::QueuedConnection);
    }

    QList<QList<QVariant>> blocks;
    QList<QList<QVariant>> errors;
};

} // namespace

class TestBlockParser : public QObject
{
    Q_OBJECT

private slots:
    // Whatever way the bytes are cut, the same blocks come out.
    void splitAtEveryByte()
    {
        const QByteArray stream = videoBlock("first", 1920, 1080) + videoBlock("second payload")
                                  + videoBlock(QByteArray(300, 'x'), 704, 576);
        for (int cut = 0; cut <= stream.size(); ++cut) {
            RecvDataThread::ChannelData parser(QStringLiteral("cam"), Channel::StateReadHeaderSize);
            QList<Block> blocks;
            parser.addData(stream.left(cut));
            blocks += drain(parser);
            parser.addData(stream.mid(cut));
            blocks += drain(parser);
            QCOMPARE(blocks.size(), 3);
            QCOMPARE(blocks.at(0).first, QByteArray("first"));
            QCOMPARE(blocks.at(1).first, QByteArray("second payload"));
            QCOMPARE(blocks.at(2).first, QByteArray(300, 'x'));
            QCOMPARE(blocks.at(2).second.value("Width").toInt(), 704);
            QCOMPARE(parser.pendingBytes(), 0);
        }
    }

    void byteByByte()
    {
        const QByteArray stream = videoBlock("abc", 352, 288) + videoBlock("defg");
        RecvDataThread::ChannelData parser(QStringLiteral("cam"), Channel::StateReadHeaderSize);
        QList<Block> blocks;
        for (char byte : stream) {
            parser.addData(QByteArray(1, byte));
            blocks += drain(parser);
        }
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks.at(1).first, QByteArray("defg"));
    }

    void manyBlocksInOneChunk()
    {
        QByteArray stream;
        for (int i = 0; i < 1000; ++i)
            stream += videoBlock(QByteArray::number(i), 640, 480);
        RecvDataThread::ChannelData parser(QStringLiteral("cam"), Channel::StateReadHeaderSize);
        parser.addData(stream);
        const QList<Block> blocks = drain(parser);
        QCOMPARE(blocks.size(), 1000);
        for (int i = 0; i < blocks.size(); ++i)
            QCOMPARE(blocks.at(i).first, QByteArray::number(i));
        QCOMPARE(parser.pendingBytes(), 0);
    }

    // Header values stay until a later header carries the key again.
    void valuesKeptAcrossBlocks()
    {
        RecvDataThread::ChannelData parser(QStringLiteral("mic"), Channel::StateReadHeaderSize);
        parser.addData(block("{\"DataLen\":2,\"SamplesPerSec\":8000,\"Channels\":1,\"BitPerSample\":16,"
                             "\"Resolution\":{\"Width\":1280,\"Height\":720},\"Other\":5}",
                             "ab"));
        parser.addData(block("{\"DataLen\":2,\"Channels\":2}", "cd"));
        parser.addData(block("{\"DataLen\":2,\"Resolution\":{\"Width\":352,\"Height\":288}}", "ef"));
        const QList<Block> blocks = drain(parser);
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks.at(0).second.value("Channels").toInt(), 1);
        QVERIFY(!blocks.at(0).second.contains("Other"));
        QVERIFY(!blocks.at(0).second.contains("DataLen"));
        QCOMPARE(blocks.at(1).second.value("Channels").toInt(), 2);
        QCOMPARE(blocks.at(1).second.value("SamplesPerSec").toInt(), 8000);
        QCOMPARE(blocks.at(1).second.value("Width").toInt(), 1280);
        QCOMPARE(blocks.at(2).second.value("Width").toInt(), 352);
        QCOMPARE(blocks.at(2).second.value("Height").toInt(), 288);
        QCOMPARE(blocks.at(2).second.value("BitPerSample").toInt(), 16);
    }

    void emptyPayloads_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("DataLen absent") << QByteArray("{\"Codec\":\"H264\"}");
        QTest::newRow("DataLen zero") << QByteArray("{\"DataLen\":0}");
    }

    // A block without payload is consumed silently; the next one is read.
    void emptyPayloads()
    {
        QFETCH(QByteArray, header);
        RecvDataThread::ChannelData parser(QStringLiteral("cam"), Channel::StateReadHeaderSize);
        parser.addData(block(header, QByteArray()) + videoBlock("next"));
        const QList<Block> blocks = drain(parser);
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().first, QByteArray("next"));
        QCOMPARE(parser.currentState(), Channel::StateReadHeaderSize);
        QVERIFY(parser.takeError().isEmpty());
    }

    void brokenStreams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("negative header length") << headerLength(-1) + QByteArray(64, 'x') << "header length";
        QTest::newRow("zero header length") << headerLength(0) + videoBlock("x") << "header length";
        QTest::newRow("huge header length") << headerLength(RecvDataThread::MaxBlockPartSize + 1) << "header length";
        QTest::newRow("largest header length") << headerLength(std::numeric_limits<qint32>::max()) << "header length";
        QTest::newRow("bad JSON") << block("{\"DataLen\":", "") << "not valid JSON";
        QTest::newRow("JSON array") << block("[1,2,3]", "") << "not a JSON object";
        QTest::newRow("JSON number") << block("42", "") << "not valid JSON";
        QTest::newRow("negative DataLen") << block("{\"DataLen\":-5}", "") << "payload length";
        QTest::newRow("huge DataLen") << block("{\"DataLen\":67108865}", "") << "payload length";
        QTest::newRow("enormous DataLen") << block("{\"DataLen\":1e300}", "") << "payload length";
        QTest::newRow("DataLen not a number") << block("{\"DataLen\":\"many\"}", "") << "payload length";
    }

    // A broken stream is reported once, takes no more bytes while broken,
    // and parses again after a reset.
    void brokenStreams()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        RecvDataThread::ChannelData parser(QStringLiteral("cam"), Channel::StateReadHeaderSize);
        parser.addData(bytes);
        QVERIFY(drain(parser).isEmpty());
        QCOMPARE(parser.currentState(), Channel::StateError);
        QVERIFY2(parser.takeError().contains(reason), qPrintable(reason));
        QVERIFY(parser.takeError().isEmpty());
        parser.addData(QByteArray(1 << 20, 'y'));
        QCOMPARE(parser.pendingBytes(), 0);
        QVERIFY(drain(parser).isEmpty());

        parser.reset();
        parser.addData(videoBlock("again", 352, 288));
        const QList<Block> blocks = drain(parser);
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().first, QByteArray("again"));
    }

    // Bytes that pile up faster than the parser takes them are bounded.
    void bufferedBytesBounded()
    {
        RecvDataThread::ChannelData parser(QStringLiteral("cam"), Channel::StateReadHeaderSize);
        parser.addData(block("{\"DataLen\":1000}", "abc"));
        QVERIFY(drain(parser).isEmpty());
        const QByteArray chunk(16 * 1024 * 1024, 'z');
        for (int i = 0; i < 9 && parser.currentState() != Channel::StateError; ++i)
            parser.addData(chunk);
        QCOMPARE(parser.currentState(), Channel::StateError);
        QCOMPARE(parser.pendingBytes(), 0);
        QVERIFY(parser.takeError().contains("wait for the parser"));
    }
};

class TestRecvThread : public QObject
{
    Q_OBJECT

private slots:
    void blocksReachTheGuiThread()
    {
        qRegisterMetaType<QVariantMap>();
        RecvDataThread thread;
        BlockCollector collector(&thread);
        const QList<QList<QVariant>> &blocks = collector.blocks;
        thread.go();
        thread.start();
        thread.push(QStringLiteral("a"), videoBlock("one", 352, 288).left(10));
        thread.push(QStringLiteral("b"), videoBlock("two") + videoBlock("three"));
        thread.push(QStringLiteral("a"), videoBlock("one", 352, 288).mid(10));
        QTRY_COMPARE(blocks.size(), 3);
        QStringList payloads;
        for (const QList<QVariant> &args : qAsConst(blocks))
            payloads << args.at(0).toString() + ":" + args.at(2).toByteArray();
        payloads.sort();
        QCOMPARE(payloads, (QStringList{"a:one", "b:three", "b:two"}));
        QCOMPARE(thread.channelCount(), 2);
        QVERIFY(thread.containsChannel("a"));
        thread.forgetChannel("a");
        QVERIFY(!thread.containsChannel("a"));
        thread.stop();
        QVERIFY(thread.isFinished());
        QCOMPARE(thread.channelCount(), 0);
    }

    void brokenStreamReported()
    {
        RecvDataThread thread;
        BlockCollector collector(&thread);
        const QList<QList<QVariant>> &blocks = collector.blocks;
        const QList<QList<QVariant>> &errors = collector.errors;
        thread.go();
        thread.start();
        thread.push(QStringLiteral("a"), headerLength(-7));
        QTRY_COMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(0).toString(), QStringLiteral("a"));
        thread.push(QStringLiteral("a"), videoBlock("lost"));
        thread.clearChannel(QStringLiteral("a"));
        thread.push(QStringLiteral("a"), videoBlock("found"));
        QTRY_COMPARE(blocks.size(), 1);
        QCOMPARE(blocks.first().at(2).toByteArray(), QByteArray("found"));
        QCOMPARE(errors.size(), 1);
        thread.stop();
    }

    // stop() joins the thread; go() and start() run it again.
    void restart()
    {
        RecvDataThread thread;
        BlockCollector collector(&thread);
        const QList<QList<QVariant>> &blocks = collector.blocks;
        thread.start();
        thread.stop();
        QVERIFY(thread.isFinished());
        thread.push(QStringLiteral("a"), videoBlock("later"));
        thread.go();
        thread.start();
        QTRY_COMPARE(blocks.size(), 1);
        thread.stop();
    }
};

// Which receive thread gets a device's bytes.
class TestThreadAssignment : public QObject
{
    Q_OBJECT

private:
    static void setThreadCount(int count)
    {
        Configuration::instance()
            ->createNumericParam(QStringLiteral("Core.Recv.Thread.Count"), 2, QString(), QString(), true)
            ->setValue(count);
    }

private slots:
    void threadCount_data() { addThreadCountRows(); }

    void threadCount()
    {
        QFETCH(int, setting);
        QFETCH(int, threads);
        expectThreadCountWarning("Core.Recv.Thread.Count", setting);
        setThreadCount(setting);
        ChannelController controller(0);
        QCOMPARE(controller.threads().size(), threads);
    }

    // A new device goes to the thread with the fewest devices, the first on
    // ties; a known device stays where its parser is.
    void fewestDevicesFirst()
    {
        setThreadCount(3);
        ChannelController controller(0);
        const QList<RecvDataThread *> threads = controller.threads();
        QCOMPARE(controller.threadFor("a"), threads.at(0));
        threads.at(0)->push("a", QByteArray("x"));
        QCOMPARE(controller.threadFor("b"), threads.at(1));
        threads.at(1)->push("b", QByteArray("x"));
        QCOMPARE(controller.threadFor("c"), threads.at(2));
        threads.at(2)->push("c", QByteArray("x"));
        threads.at(2)->push("d", QByteArray("x"));
        threads.at(1)->forgetChannel("b");
        // "d" stays on the busiest thread; a new device takes the emptiest.
        QCOMPARE(controller.threadFor("d"), threads.at(2));
        QCOMPARE(controller.threadFor("e"), threads.at(1));
        QCOMPARE(controller.threadFor("a"), threads.at(0));
        setThreadCount(2);
    }

    void initStartsAndClearStops()
    {
        ChannelController controller(0);
        QSignalSpy inited(&controller, &AbstractController::inited);
        controller.init();
        QCOMPARE(inited.size(), 1);
        QCOMPARE(inited.first().first().toBool(), true);
        for (RecvDataThread *thread : controller.threads())
            QVERIFY(thread->isRunning());
        controller.threads().first()->push("a", QByteArray("x"));
        controller.clear();
        for (RecvDataThread *thread : controller.threads()) {
            QVERIFY(thread->isFinished());
            QCOMPARE(thread->channelCount(), 0);
        }
        controller.clear();
        controller.init();
        for (RecvDataThread *thread : controller.threads())
            QVERIFY(thread->isRunning());
        controller.clear();
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestBlockParser parser;
        status |= QTest::qExec(&parser, argc, argv);
    }
    {
        TestRecvThread threads;
        status |= QTest::qExec(&threads, argc, argv);
    }
    {
        TestThreadAssignment assignment;
        status |= QTest::qExec(&assignment, argc, argv);
    }
    return status;
}

#include "tst_blockparser.moc"
