#include "video/view/frameprovider.h"

#include "video/core/channelcontroller.h"
#include "video/core/decompresscontroller.h"
#include "video/core/decompressthread.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

#include "core/common/configuration.h"

#include "../data/datafixture.h"
#include "simulatorprocess.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QSize NativeSize(352, 288);
// 640 x 360 decoded at the width of 352.
const QSize WideSize(352, 198);

QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
    g_previousHandler(type, context, text);
}

mode_t fileMode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

bool warned(const QString &text)
{
    for (const QString &warning : qAsConst(g_warnings)) {
        if (warning.contains(text))
            return true;
    }
    return false;
}

} // namespace

// A surface that keeps what it was asked to do, in order, and where the
// pixels of each presented frame lie.
class RecordingSurface : public QAbstractVideoSurface
{
public:
    QStringList events;
    QList<const uchar *> pixels;
    QSize lastSize;

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        if (type != QAbstractVideoBuffer::NoHandle)
            return {};
        return {QVideoFrame::Format_RGB32};
    }

    bool start(const QVideoSurfaceFormat &format) override
    {
        events << QStringLiteral("start %1x%2").arg(format.frameWidth()).arg(format.frameHeight());
        return QAbstractVideoSurface::start(format);
    }

    void stop() override
    {
        events << QStringLiteral("stop");
        QAbstractVideoSurface::stop();
    }

    bool present(const QVideoFrame &frame) override
    {
        events << QStringLiteral("present %1x%2").arg(frame.width()).arg(frame.height());
        lastSize = frame.size();
        QVideoFrame mapped(frame);
        if (!mapped.map(QAbstractVideoBuffer::ReadOnly))
            return false;
        pixels << mapped.bits();
        mapped.unmap();
        return true;
    }
};

// The frame provider on frames that the simulator's cameras send through a
// real server: presented on Qt Multimedia's VideoOutput and on a recording
// surface, and saved as snapshots.
class TestFrameProvider : public QObject
{
    Q_OBJECT

private:
    SimulatorProcess m_sim;
    QTemporaryDir m_dir;
    MediaServerPtr m_server;

    DecompressController *decoder() const { return m_server->decompressController(); }

    bool hasFrame(const QString &device)
    {
        bool found = false;
        return decoder()->buffSize(device, found) > 0;
    }

    void openCamera(const QString &device)
    {
        ChannelController *channels = m_server->channelController();
        bool needOpen = false;
        channels->openChannel(channels->createChannel(device, Channel::Camera, Channel::Live), needOpen);
    }

    // A provider holding a frame of cam-1.
    void takeFirstFrame(FrameProvider &provider)
    {
        provider.setServerId(m_server->id());
        provider.setDeviceId(QStringLiteral("cam-1"));
        QTRY_VERIFY_WITH_TIMEOUT(hasFrame(QStringLiteral("cam-1")), 20000);
        provider.takeFrame();
        QCOMPARE(provider.lastFrame().image.size(), NativeSize);
    }

    static void setSetting(const QString &key, const QVariant &value)
    {
        Configuration::instance()->getParam(key)->setValueAsVariant(value);
    }

    QString snapshotDir() const { return m_dir.filePath(QStringLiteral("snapshots")); }

private slots:
    void initTestCase()
    {
        g_previousHandler = qInstallMessageHandler(recordWarnings);
        QVERIFY(m_dir.isValid());
        DataFixture::loadSettings(QStringLiteral("liveview_frames"));
        DecompressThread::registerSizeSettings();
        setSetting(QStringLiteral("Video.Decompress.Width"), 352);

        QFile inventory(m_dir.filePath(QStringLiteral("inventory.json")));
        QVERIFY(inventory.open(QIODevice::WriteOnly));
        const QJsonObject cameras {
            {"users", QJsonArray {QJsonObject {{"user", SimulatorProcess::defaultUser()},
                                               {"password", SimulatorProcess::defaultPassword()}}}},
            {"computers", QJsonArray {QJsonObject {{"id", "node-1"}, {"name", "Node"}}}},
            {"cameras", QJsonArray {QJsonObject {{"id", "cam-1"}, {"computer", "node-1"}, {"name", "Entrance"}},
                                    QJsonObject {{"id", "cam-wide"}, {"computer", "node-1"}, {"name", "Yard"},
                                                 {"width", 640}, {"height", 360}}}}};
        inventory.write(QJsonDocument(cameras).toJson());
        inventory.close();
        QVERIFY2(m_sim.start({QStringLiteral("--journal-interval"), QStringLiteral("0"),
                              QStringLiteral("--inventory"), inventory.fileName()}),
                 qPrintable(m_sim.errorString()));
        bool opened = false;
        m_server = DataFixture::openServer(m_sim, &opened);
        QVERIFY(m_server && opened);
        openCamera(QStringLiteral("cam-1"));
        openCamera(QStringLiteral("cam-wide"));

        FrameProvider registering; // registers the snapshot settings
        QVERIFY(QDir().mkpath(snapshotDir()));
        setSetting(QStringLiteral("Video.Snapshot.Path"), snapshotDir());
    }

    void init()
    {
        g_warnings.clear();
        QDir(snapshotDir()).removeRecursively();
        QVERIFY(QDir().mkpath(snapshotDir()));
        setSetting(QStringLiteral("Video.Snapshot.Path"), snapshotDir());
        setSetting(QStringLiteral("Video.Snapshot.Format"), QStringLiteral("bmp"));
    }

    void cleanupTestCase()
    {
        DataFixture::closeAllServers();
        m_server.reset();
    }

    void videoOutputReceivesDecodedFrames()
    {
        qmlRegisterType<FrameProvider>("FrameProvider", 1, 0, "FrameProvider");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick 2.0\nimport QtMultimedia 5.0\nimport FrameProvider 1.0\n"
                          "Item { width: 640; height: 480\n"
                          "  property alias provider: provider\n"
                          "  property alias output: output\n"
                          "  FrameProvider { id: provider }\n"
                          "  VideoOutput { id: output; anchors.fill: parent; source: provider } }",
                          QUrl());
        QScopedPointer<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        FrameProvider *provider = root->property("provider").value<FrameProvider *>();
        QObject *output = root->property("output").value<QObject *>();
        QVERIFY(provider && output);
        QAbstractVideoSurface *surface = provider->videoSurface();
        QVERIFY2(surface, "VideoOutput did not hand its surface to the provider");

        provider->setServerId(m_server->id());
        provider->setDeviceId(QStringLiteral("cam-1"));
        provider->start();
        QTRY_VERIFY_WITH_TIMEOUT(surface->isActive(), 20000);
        QCOMPARE(surface->surfaceFormat().frameSize(), NativeSize);
        QCOMPARE(surface->surfaceFormat().pixelFormat(), QVideoFrame::Format_RGB32);
        QTRY_COMPARE(output->property("sourceRect").toRectF(), QRectF(QPointF(0, 0), QSizeF(NativeSize)));
        QCOMPARE(provider->lastFrame().image.size(), NativeSize);
        QTest::qWait(200);
        QCOMPARE(surface->error(), QAbstractVideoSurface::NoError);
        QVERIFY(!warned(QStringLiteral("refused")));

        provider->stop();
        QVERIFY(!surface->isActive());
        QCOMPARE(provider->deviceId(), QString());
    }

    void sizeChangeRestartsSurface()
    {
        RecordingSurface surface;
        FrameProvider provider;
        provider.setVideoSurface(&surface);
        provider.setServerId(m_server->id());
        provider.setDeviceId(QStringLiteral("cam-1"));
        provider.start();
        QTRY_COMPARE_WITH_TIMEOUT(surface.lastSize, NativeSize, 20000);
        QCOMPARE(surface.events.first(), QStringLiteral("start 352x288"));

        surface.events.clear();
        provider.setDeviceId(QStringLiteral("cam-wide"));
        QTRY_COMPARE_WITH_TIMEOUT(surface.lastSize, WideSize, 20000);
        QCOMPARE(surface.surfaceFormat().frameSize(), WideSize);
        const int started = surface.events.indexOf(QStringLiteral("start 352x198"));
        QVERIFY(started >= 0);
        QCOMPARE(surface.events.indexOf(QStringLiteral("present 352x198")), started + 1);
        provider.stop();
    }

    // Decoded pixels are never written again, so no frame, new or repeated,
    // needs a copy on its way to the surface.
    void framesArePresentedWithoutCopy()
    {
        RecordingSurface surface;
        FrameProvider provider;
        provider.setVideoSurface(&surface);
        takeFirstFrame(provider);
        QCOMPARE(surface.pixels.size(), 1);
        QCOMPARE(surface.pixels.last(), reinterpret_cast<const uchar *>(provider.lastFrame().data.constData()));

        // Leave one frame buffered: it is handed out again at every take.
        bool found = false;
        while (decoder()->buffSize(QStringLiteral("cam-1"), found) > 1)
            decoder()->image(QStringLiteral("cam-1"), true);
        provider.takeFrame();
        provider.takeFrame();
        QCOMPARE(surface.pixels.size(), 3);
        QCOMPARE(surface.pixels.at(1), surface.pixels.at(2));
        QCOMPARE(surface.pixels.at(2), reinterpret_cast<const uchar *>(provider.lastFrame().data.constData()));
    }

    void snapshotFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("bmp") << "bmp";
        QTest::newRow("jpg") << "jpg";
        QTest::newRow("png") << "png";
    }

    void snapshotFormats()
    {
        QFETCH(QString, format);
        setSetting(QStringLiteral("Video.Snapshot.Format"), format);
        FrameProvider provider;
        takeFirstFrame(provider);
        provider.snapshot();
        const QString file = provider.lastSnapshot();
        QVERIFY(!file.isEmpty());
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(snapshotDir()).absoluteFilePath());
        QCOMPARE(QFileInfo(file).suffix(), format);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d{3}$"))
                    .match(QFileInfo(file).completeBaseName())
                    .hasMatch());
        const QImage saved(file);
        QCOMPARE(saved.size(), NativeSize);
    }

    // Whatever millisecond the snapshot falls in already has a file: the
    // snapshot gets a name of its own and leaves those files alone.
    void snapshotNeverOverwrites()
    {
        FrameProvider provider;
        takeFirstFrame(provider);
        const QDateTime now = QDateTime::currentDateTime();
        for (int ms = 0; ms < 5000; ++ms) {
            QFile taken(QDir(snapshotDir()).filePath(
                now.addMSecs(ms).toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss-zzz")) + QStringLiteral(".bmp")));
            QVERIFY(taken.open(QIODevice::WriteOnly));
        }
        provider.snapshot();
        const QString first = provider.lastSnapshot();
        provider.snapshot();
        const QString second = provider.lastSnapshot();
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(first != second);
        QVERIFY(first.endsWith(QStringLiteral("_1.bmp")));
        QCOMPARE(QImage(first).size(), NativeSize);
        QCOMPARE(QImage(second).size(), NativeSize);
        int placeholders = 0;
        for (const QFileInfo &info : QDir(snapshotDir()).entryInfoList(QDir::Files))
            placeholders += info.size() == 0 ? 1 : 0;
        QCOMPARE(placeholders, 5000);
    }

    void unknownFormatFallsBackToBmp_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("other image format") << "gif";
        QTest::newRow("path") << "bmp/../../escaped";
        QTest::newRow("upper case") << "PNG";
    }

    void unknownFormatFallsBackToBmp()
    {
        QFETCH(QString, format);
        setSetting(QStringLiteral("Video.Snapshot.Format"), format);
        FrameProvider provider;
        takeFirstFrame(provider);
        provider.snapshot();
        const QFileInfo file(provider.lastSnapshot());
        QCOMPARE(file.suffix(), QStringLiteral("bmp"));
        QCOMPARE(file.absolutePath(), QFileInfo(snapshotDir()).absoluteFilePath());
        QCOMPARE(QImage(file.filePath()).size(), NativeSize);
        QVERIFY(warned(QStringLiteral("unknown snapshot format")));
    }

    void savedSnapshotIsReported()
    {
        FrameProvider provider;
        takeFirstFrame(provider);
        QSignalSpy outcomes(&provider, &FrameProvider::snapshotSaved);
        provider.snapshot();
        QCOMPARE(outcomes.count(), 1);
        QCOMPARE(outcomes.first(), (QVariantList {true, provider.lastSnapshot(), QString()}));
        QVERIFY(QFileInfo(provider.lastSnapshot()).isFile());
        QVERIFY(provider.errorString().isEmpty());
    }

    // A folder that takes no files: the failure and its reason reach QML,
    // and nothing is reported as saved.
    void unwritableFolderIsReported()
    {
        // Not even root makes files there.
        setSetting(QStringLiteral("Video.Snapshot.Path"), QStringLiteral("/proc"));
        FrameProvider provider;
        takeFirstFrame(provider);
        QSignalSpy outcomes(&provider, &FrameProvider::snapshotSaved);
        provider.snapshot();
        QCOMPARE(outcomes.count(), 1);
        QCOMPARE(outcomes.first().at(0).toBool(), false);
        const QString tried = outcomes.first().at(1).toString();
        QCOMPARE(QFileInfo(tried).absolutePath(), QStringLiteral("/proc"));
        QVERIFY(!QFileInfo::exists(tried));
        QVERIFY(outcomes.first().at(2).toString().contains(tried));
        QCOMPARE(provider.errorString(), outcomes.first().at(2).toString());
        QVERIFY(provider.lastSnapshot().isEmpty());
        QVERIFY(warned(QStringLiteral("cant save image!")));
    }

    void unusableFolderUsesPicturesFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("emptyDefault");
        QTest::addColumn<QString>("reason"); // why the chosen folder was not used
        const QString missing = m_dir.filePath(QStringLiteral("missing"));
        QTest::newRow("missing folder") << missing << false
                                        << QString("The snapshot folder \"%1\" does not exist.").arg(missing);
        QTest::newRow("relative folder") << "relative-snapshots" << false
                                         << "The snapshot folder \"relative-snapshots\" is not an absolute path.";
        QTest::newRow("empty setting") << "" << false << QString();
        // As a settings file with "<default/>" for the key gives it.
        QTest::newRow("empty setting, empty default") << "" << true << QString();
    }

    // The snapshot goes to the pictures folder, and the file reported is
    // the one written there: never a folder the setting does not name. Where
    // the setting names a folder, the outcome says why it was not used.
    void unusableFolderUsesPicturesFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, emptyDefault);
        QFETCH(QString, reason);
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QVERIFY(QDir().mkpath(pictures));
        // A relative name that would resolve to a real folder.
        QVERIFY(QDir().mkpath(QStringLiteral("relative-snapshots")));
        const QStringList rootBefore = QDir::root().entryList(QDir::Files);
        if (emptyDefault)
            Configuration::instance()->recreateParam(ConfigParam::String, QStringLiteral("Video.Snapshot.Path"),
                                                     QString(), QStringLiteral("Snapshot path"), QString(), true);
        setSetting(QStringLiteral("Video.Snapshot.Path"), folder);
        FrameProvider provider;
        takeFirstFrame(provider);
        QSignalSpy outcomes(&provider, &FrameProvider::snapshotSaved);
        provider.snapshot();
        const QString written = provider.lastSnapshot();
        if (emptyDefault)
            Configuration::instance()->recreateParam(ConfigParam::String, QStringLiteral("Video.Snapshot.Path"),
                                                     pictures, QStringLiteral("Snapshot path"), QString(), true);
        for (const QString &name : QDir::root().entryList(QDir::Files)) {
            if (!rootBefore.contains(name))
                QFile::remove(QDir::root().filePath(name));
        }
        QVERIFY(QDir(QStringLiteral("relative-snapshots")).removeRecursively());
        QCOMPARE(QFileInfo(written).absolutePath(), QFileInfo(pictures).absoluteFilePath());
        QCOMPARE(outcomes.count(), 1);
        QCOMPARE(outcomes.first(), (QVariantList {true, written, reason}));
        QVERIFY(provider.errorString().isEmpty());
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("missing"))));
        QVERIFY(QFile::remove(written));
    }

    void missingPicturesFolder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("made");
        QTest::newRow("setting left at its default") << "default" << true;
        QTest::newRow("empty setting") << "" << true;
        QTest::newRow("chosen folder that is gone") << "chosen" << false;
    }

    // A new account's home has no pictures folder: the first snapshot makes
    // it, readable as the desktop's own folders are, and is saved there. A
    // folder the operator chose that is gone is neither made nor replaced.
    void missingPicturesFolder()
    {
        QFETCH(QString, setting);
        QFETCH(bool, made);
        const QString home = m_dir.filePath(QStringLiteral("new-home"));
        QVERIFY(QDir().mkpath(home));
        const QByteArray oldHome = qgetenv("HOME");
        const QString oldPictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        qputenv("HOME", QFile::encodeName(home));
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        // As the setting was registered on that account.
        Configuration::instance()->recreateParam(ConfigParam::String, QStringLiteral("Video.Snapshot.Path"), pictures,
                                                 QStringLiteral("Snapshot path"), QString(), true);
        auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            Configuration::instance()->recreateParam(ConfigParam::String, QStringLiteral("Video.Snapshot.Path"),
                                                     oldPictures, QStringLiteral("Snapshot path"), QString(), true);
            QDir(home).removeRecursively();
        });
        if (!pictures.startsWith(home))
            QSKIP("the pictures folder here does not follow HOME");
        QVERIFY(!QFileInfo::exists(pictures));
        const QString chosen = m_dir.filePath(QStringLiteral("gone"));
        setSetting(QStringLiteral("Video.Snapshot.Path"),
                   setting == "default" ? pictures : setting == "chosen" ? chosen : QString());

        FrameProvider provider;
        takeFirstFrame(provider);
        QSignalSpy outcomes(&provider, &FrameProvider::snapshotSaved);
        provider.snapshot();
        QCOMPARE(outcomes.count(), 1);
        QCOMPARE(outcomes.first().at(0).toBool(), made);
        QCOMPARE(QFileInfo(pictures).isDir(), made);
        QVERIFY(!QFileInfo::exists(chosen));
        if (!made) {
            // The folder the operator chose is the one named first.
            QCOMPARE(outcomes.first().at(2).toString(),
                     QString("The snapshot folder \"%1\" does not exist. The pictures folder \"%2\" does not exist either.")
                         .arg(chosen, pictures));
            return;
        }
        QCOMPARE(outcomes.first().at(2).toString(), QString());
        QCOMPARE(QFileInfo(provider.lastSnapshot()).absolutePath(), QFileInfo(pictures).absoluteFilePath());
        QVERIFY(QFileInfo(provider.lastSnapshot()).isFile());
        const mode_t mask = umask(0);
        umask(mask);
        QCOMPARE(int(fileMode(pictures) & 0777), int(0777 & ~mask));
    }

    void snapshotWithoutFrameWritesNothing()
    {
        FrameProvider provider;
        QSignalSpy outcomes(&provider, &FrameProvider::snapshotSaved);
        provider.snapshot();
        QCOMPARE(outcomes.count(), 1);
        QCOMPARE(outcomes.first().at(0).toBool(), false);
        QVERIFY(!provider.errorString().isEmpty());
        QVERIFY(provider.lastSnapshot().isEmpty());
        QVERIFY(warned(QStringLiteral("image is null!")));
        QVERIFY(QDir(snapshotDir()).entryList(QDir::Files).isEmpty());
    }
};

QTEST_MAIN(TestFrameProvider)
#include "tst_frameprovider.moc"
