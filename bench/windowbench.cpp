// Runs the real main window (the QML shell with the desktop documents) with
// a 4x4 live grid of sixteen simulated cameras for a while and prints, per
// tile, the frames presented on its video surface each second, the process's
// CPU time per presented frame and its peak resident memory.
//
//   zyn_windowbench [--seconds N] [--cameras N]
//
// Run it on an X server (for example under xvfb-run); the scene graph is the
// default OpenGL one (Mesa's software GL without a GPU).
#include "simulatorprocess.h"

#include "core/common/configuration.h"
#include "desktop/vorlan_mirel_desktop.h"
#include "video/app/applicationcontroller.h"
#include "video/app/applications/quor/quorvideoapplication.h"
#include "video/core/vorlanapi.h"

#include <QAbstractVideoSurface>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVideoSurfaceFormat>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char *const kServerUuid = "{5a7c9e1b-3d2f-4b6a-8c0e-1f2a3b4c5d6e}";

// Stands between a frame provider and the video output's own surface and
// counts the frames presented through it.
class CountingSurface : public QAbstractVideoSurface
{
public:
    explicit CountingSurface(QAbstractVideoSurface *target) : m_target(target) {}

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const override
    {
        return m_target->supportedPixelFormats(type);
    }
    QVideoSurfaceFormat nearestFormat(const QVideoSurfaceFormat &format) const override
    {
        return m_target->nearestFormat(format);
    }
    bool start(const QVideoSurfaceFormat &format) override
    {
        return m_target->start(format) && QAbstractVideoSurface::start(format);
    }
    void stop() override
    {
        m_target->stop();
        QAbstractVideoSurface::stop();
    }
    bool present(const QVideoFrame &frame) override
    {
        ++presented;
        // A frame presented again while no newer one came is the same frame.
        if (frame != m_last)
            ++distinct;
        m_last = frame;
        return m_target->present(frame);
    }

    qint64 presented = 0;
    qint64 distinct = 0;

private:
    QAbstractVideoSurface *m_target;
    QVideoFrame m_last;
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    if (item->objectName() == objectName)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

QByteArray param(const QByteArray &key, const QByteArray &type, const QByteArray &value, bool ignoreRealm = true)
{
    return "<param><key>" + key + "</key><title/><description/><default/><value>" + value + "</value><type>" + type
           + "</type><ignoreRealm>" + (ignoreRealm ? "true" : "false") + "</ignoreRealm></param>";
}

void waitFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char **argv)
{
    qunsetenv("QT_QUICK_BACKEND");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ "seconds", "Measured run time.", "n", "30" });
    parser.addOption({ "cameras", "Cameras in the grid (at most 16).", "n", "16" });
    parser.process(app);
    const int seconds = parser.value("seconds").toInt();
    const int cameras = qBound(1, parser.value("cameras").toInt(), 16);

    // Private settings, so the user's own are never touched.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QTemporaryDir inventoryDir;
    QJsonArray cameraList;
    QJsonArray tiles;
    for (int i = 1; i <= 16; ++i) {
        const QString id = QString("cam-%1").arg(i);
        const QString computer = QString("node-%1").arg((i - 1) / 4 + 1);
        cameraList.append(QJsonObject{ { "id", id }, { "computer", computer }, { "name", QString("Camera %1").arg(i) } });
        tiles.append(i <= cameras ? QJsonValue(QJsonObject{ { "id", id }, { "uuid", kServerUuid }, { "name", QString("Camera %1").arg(i) },
                                                            { "computer", computer }, { "isPtz", false } })
                                  : QJsonValue());
    }
    QJsonArray computers;
    for (int n = 1; n <= 4; ++n)
        computers.append(QJsonObject{ { "id", QString("node-%1").arg(n) }, { "name", QString("Node %1").arg(n) } });
    QFile inventory(inventoryDir.path() + "/inventory.json");
    inventory.open(QIODevice::WriteOnly);
    inventory.write(QJsonDocument(QJsonObject{ { "users", QJsonArray{ QJsonObject{ { "user", "admin" }, { "password", "admin-pass" } } } },
                                               { "computers", computers }, { "cameras", cameraList } })
                        .toJson());
    inventory.close();

    SimulatorProcess sim;
    if (!sim.start({ "--inventory", inventory.fileName(), "--journal-interval", "0" })) {
        fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }

    const QJsonObject record{ { "uuid", kServerUuid }, { "title", "Simulator" }, { "address", "http://127.0.0.1" },
                              { "port", sim.httpPort() }, { "user", "admin" }, { "pw", "admin-pass" },
                              { "url", "pelvorn" }, { "client", "pelvorn" } };
    QFile settings(home.path() + "/vorlan_mirel_devel_v2.xml");
    settings.open(QIODevice::WriteOnly);
    settings.write("<config><realm title=\"default_realm\">"
                   + param("Common.Servers.Data", "bytearray", QJsonDocument(QJsonArray{ record }).toJson().toHex())
                   + param("Common.Servers.Active", "bytearray", QJsonDocument(QJsonArray{ kServerUuid }).toJson().toHex())
                   + param("Video.Common.ShowInTray", "string", "false")
                   + param("Common.Application.Size.Width", "numeric", "1600")
                   + param("Common.Application.Size.Height", "numeric", "1000")
                   + param("Video.Quor.Live.Layout", "numeric", "4", false)
                   + param("Video.Quor.Live.Tiles", "string", QJsonDocument(tiles).toJson(QJsonDocument::Compact), false)
                   + "</realm></config>\n");
    settings.close();

    Configuration::instance()->load(QStringLiteral("vorlan_mirel_devel_v2"));
    for (const char *key : { "Common.Application.OutputToFile", "Common.Api.InteractiveError" })
        Configuration::instance()->createParam(ConfigParam::String, key, "false", key, QString(), true);
    Configuration::instance()->createParam(ConfigParam::String, "Common.Realm", QString(), "realm", QString(), true);
    Vorlan_mirel_desktop::initResources();
    QuorVideoApplication shell(QStringLiteral("qrc:/app/applications/quor/main.qml"));
    ApplicationController controller(&shell, nullptr);
    controller.init();
    QQuickView *view = nullptr;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *candidate = qobject_cast<QQuickView *>(window))
            view = candidate;
    }
    if (!view || !view->rootObject()) {
        fprintf(stderr, "the main window did not load\n");
        return 1;
    }

    // Wait until every tile streams, then put a counter in front of each surface.
    QElapsedTimer start;
    start.start();
    int open = 0;
    while (open < cameras && start.elapsed() < 60000) {
        waitFor(200);
        open = 0;
        for (int i = 0; i < cameras; ++i) {
            QQuickItem *tile = findItem(view->contentItem(), QString("tile%1").arg(i));
            open += tile && tile->property("status").toString() == "open";
        }
    }
    if (open < cameras) {
        fprintf(stderr, "only %d of %d tiles opened\n", open, cameras);
        return 1;
    }
    waitFor(2000);
    QList<CountingSurface *> counters;
    for (int i = 0; i < cameras; ++i) {
        QQuickItem *tile = findItem(view->contentItem(), QString("tile%1").arg(i));
        QObject *provider = nullptr;
        for (QObject *child : tile->children()) {
            if (child->inherits("FrameProvider"))
                provider = child;
        }
        auto *surface = provider ? provider->property("videoSurface").value<QAbstractVideoSurface *>() : nullptr;
        if (!surface) {
            fprintf(stderr, "tile %d has no video surface\n", i);
            return 1;
        }
        auto *counter = new CountingSurface(surface);
        provider->setProperty("videoSurface", QVariant::fromValue<QAbstractVideoSurface *>(counter));
        counters << counter;
    }
    qint64 swapped = 0;
    QObject::connect(view, &QQuickWindow::frameSwapped, [&swapped] { ++swapped; });

    const double cpuBefore = cpuSeconds();
    QElapsedTimer measured;
    measured.start();
    waitFor(seconds * 1000);
    const double wall = measured.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;

    qint64 total = 0;
    qint64 distinct = 0;
    printf("tile  presented/s  new frames/s\n");
    for (int i = 0; i < counters.size(); ++i) {
        total += counters[i]->presented;
        distinct += counters[i]->distinct;
        printf("%4d  %11.1f  %12.1f\n", i, counters[i]->presented / wall, counters[i]->distinct / wall);
    }
    printf("tiles: %d, seconds: %.1f\n", cameras, wall);
    printf("presented frames per second per tile: %.1f, of them new: %.1f\n", total / wall / cameras,
           distinct / wall / cameras);
    printf("window frames per second: %.1f\n", swapped / wall);
    printf("process CPU: %.1f%% of one core, %.2f ms per presented frame, %.2f ms per new frame\n",
           100.0 * cpu / wall, total ? 1000.0 * cpu / total : 0.0, distinct ? 1000.0 * cpu / distinct : 0.0);
    printf("peak resident memory: %.0f MiB\n", peakResidentKiB() / 1024.0);
    fflush(stdout);
    // The singletons of the run are not torn down; the simulator is.
    sim.stop();
    std::_Exit(0);
}
