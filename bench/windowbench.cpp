// Runs the real main window (the QML shell with the desktop documents)
// against the simulator. Two cases:
//
// - the live grid (default): a 4x4 grid of sixteen simulated cameras for a
//   while; prints, per tile, the frames presented on its video surface each
//   second, the process's CPU time per presented frame and its peak resident
//   memory;
// - a large server (--archive): 50 computers with 100 cameras each; the
//   Archive page is opened, zoomed once and left for the Live page. Prints the
//   time until the strips in view and the calendar are shown, the GUI thread's
//   time per click (the click itself, its longest stall afterwards and its CPU
//   time until the page is shown), and resident memory before, at its peak and
//   after leaving the page. Then, while the journal polls the 50 computers,
//   the length of a polling round and its time per request, and the time from
//   an Archive click to the strips in view for clicks at moments spread over
//   a round and between two rounds.
//
//   zyn_windowbench [--seconds N] [--cameras N] [--archive [--computers N --per-computer N]]
//
// Run it on an X server (for example under xvfb-run); the scene graph is the
// default OpenGL one (Mesa's software GL without a GPU).
#include "quickitems.h"
#include "simulatorprocess.h"
#include "windowfixture.h"

#include "core/common/configuration.h"
#include "desktop/vorlan_mirel_desktop.h"
#include "video/app/applicationcontroller.h"
#include "video/app/applications/quor/quorvideoapplication.h"
#include "video/core/journalcontroller.h"
#include "video/core/mediaserver.h"
#include "video/core/playbackcontroller.h"
#include "video/core/videoapplication.h"
#include "video/core/vorlanapi.h"
#include "video/view/journalviewcontroller.h"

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
#include <QTest>
#include <QTimer>
#include <QVideoSurfaceFormat>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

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

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// CPU time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 2) : QString();
}

// The longest time the GUI thread went without running its event loop, from
// a timer that should fire every 5 ms.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 gap = m_clock.restart() - 5;
            m_longest = qMax(m_longest, gap);
        });
        m_clock.start();
        m_timer.start();
    }
    void reset()
    {
        m_longest = 0;
        m_clock.restart();
    }
    qint64 longest() const { return qMax<qint64>(m_longest, 0); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// Runs the event loop for a while. The GUI thread only sleeps meanwhile: a
// loop around processEvents() would spin, and count as the window's CPU time.
void waitFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits until done() holds, looking every 5 ms and otherwise leaving the
// GUI thread to its work; the milliseconds it took, or -1 after the limit.
qint64 waitUntil(const std::function<bool()> &done, int limitMs = 120000)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || timer.elapsed() > limitMs)
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
    return done() ? timer.elapsed() : -1;
}

// The large server's inventory: computers with their cameras.
QJsonObject largeInventory(int computers, int perComputer)
{
    QJsonArray computerList;
    QJsonArray cameraList;
    for (int c = 1; c <= computers; ++c) {
        const QString computer = QString("node-%1").arg(c, 2, 10, QLatin1Char('0'));
        computerList.append(QJsonObject{ { "id", computer }, { "name", QString("Recorder %1").arg(c, 2, 10, QLatin1Char('0')) } });
        for (int i = 1; i <= perComputer; ++i) {
            const int n = (c - 1) * perComputer + i;
            cameraList.append(QJsonObject{ { "id", QString("cam-%1").arg(n, 4, 10, QLatin1Char('0')) },
                                           { "computer", computer },
                                           { "name", QString("Camera %1").arg(n, 4, 10, QLatin1Char('0')) } });
        }
    }
    return QJsonObject{ { "users", QJsonArray{ QJsonObject{ { "user", "admin" }, { "password", "admin-pass" } } } },
                        { "computers", computerList }, { "cameras", cameraList } };
}

// The answers to the journal's polling, which asks each computer of every
// open server for new events every pollIntervalMs: they come in bursts, one
// a round.
class PollWatch
{
public:
    explicit PollWatch(const QElapsedTimer &clock)
        : m_clock(clock)
    {
        for (const MediaServerPtr &server : VideoApplication::instance()->servers())
            QObject::connect(server->journalController(), &Journal::JournalController::pulled, &m_context,
                             [this] { m_times << m_clock.elapsed(); });
    }

    // Waits for the first answer of the next round (one after a quiet
    // second) and gives the time it came; -1 when no round came.
    qint64 nextRound()
    {
        const int seen = m_times.size();
        qint64 start = -1;
        waitUntil([&] {
            for (int i = qMax(seen, 1); i < m_times.size() && start < 0; ++i) {
                if (m_times.at(i) - m_times.at(i - 1) >= quietMs)
                    start = m_times.at(i);
            }
            return start >= 0;
        }, limitMs);
        return start;
    }

    // The answers of the round whose first answer came at `start`, once it
    // is over, and the time from its first answer to its last.
    int roundAnswers(qint64 start, qint64 *length)
    {
        waitUntil([&] { return !m_times.isEmpty() && m_clock.elapsed() - m_times.last() >= quietMs; }, limitMs);
        const int first = m_times.indexOf(start);
        int last = first;
        while (last + 1 < m_times.size() && m_times.at(last + 1) - m_times.at(last) < quietMs)
            ++last;
        *length = m_times.at(last) - start;
        return last - first + 1;
    }

private:
    static const int quietMs = 1000;
    static const int limitMs = 15000;

    const QElapsedTimer &m_clock;
    QObject m_context;
    QList<qint64> m_times;
};

void click(QQuickView *view, QQuickItem *item)
{
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// The Archive page of a large server: opened, zoomed once, left.
int archiveCase(QQuickView *view, int sourceCount)
{
    QQuickItem *root = view->contentItem();
    auto item = [root](const QString &name) { return findItem(root, name); };
    if (waitUntil([&] { return item("device_cam-0001") != nullptr; }) < 0) {
        fprintf(stderr, "the device list did not load\n");
        return 1;
    }
    // Pictures stored for the records in view, with the time they came.
    QMap<QString, qint64> stored;
    QElapsedTimer clock;
    clock.start();
    for (const MediaServerPtr &server : VideoApplication::instance()->servers()) {
        QObject::connect(server->playbackController(), &PlaybackController::lineChanged, view,
                         [&stored, &clock](const QString &id) { stored.insert(id, clock.elapsed()); });
    }
    QQuickItem *page = item("archivePage");
    auto inView = [page] { return page->property("stripsInView").toStringList(); };
    // The page names a strip "serverId/recordId"; the one server stores by record id.
    auto stripsSince = [&](qint64 since) {
        const QStringList keys = inView();
        return !keys.isEmpty() && std::all_of(keys.cbegin(), keys.cend(), [&](const QString &key) {
            return stored.value(key.mid(key.indexOf('/') + 1), -1) >= since;
        });
    };
    const QString today = "day_" + QDate::currentDate().toString(Qt::ISODate);

    waitFor(5000);
    const long before = residentKiB();
    printf("load average at start: %s\n", qPrintable(loadAverage()));
    printf("resident memory on the Live page: %.0f MiB\n", before / 1024.0);
    StallWatch stalls;

    struct Click
    {
        const char *what;
        qint64 handled;
        qint64 stall;
        double cpu;
    };
    QList<Click> clicks;
    auto measureClick = [&](const char *what, QQuickItem *target, const std::function<bool()> &shown,
                            qint64 *shownAfter) {
        stalls.reset();
        const double cpuBefore = threadCpuMs();
        QElapsedTimer handled;
        handled.start();
        click(view, target);
        const qint64 handledMs = handled.elapsed();
        *shownAfter = waitUntil(shown);
        const double cpu = threadCpuMs() - cpuBefore;
        waitFor(1000);
        clicks << Click{ what, handledMs, stalls.longest(), cpu };
    };

    qint64 sourcesAfter = -1;
    qint64 stripsAfter = -1;
    qint64 calendarAfter = -1;
    const qint64 opened = clock.elapsed();
    long peakAtArchive = 0;
    measureClick("Archive tab", item("tab1"), [&] {
        if (sourcesAfter < 0 && page->property("sources").toList().size() == sourceCount)
            sourcesAfter = clock.elapsed() - opened;
        if (stripsAfter < 0 && stripsSince(opened))
            stripsAfter = clock.elapsed() - opened;
        QQuickItem *day = findItem(root, today);
        if (calendarAfter < 0 && day && day->property("recorded").toBool())
            calendarAfter = clock.elapsed() - opened;
        peakAtArchive = qMax(peakAtArchive, residentKiB());
        return sourcesAfter >= 0 && stripsAfter >= 0 && calendarAfter >= 0;
    }, &stripsAfter);
    printf("Archive opened: %d sources listed after %lld ms, strips in view (%d) after %lld ms, calendar after %lld ms\n",
           sourceCount, sourcesAfter, int(inView().size()), stripsAfter, calendarAfter);

    waitFor(3000);
    qint64 zoomed = -1;
    const qint64 zoomAt = clock.elapsed();
    measureClick("zoom 6 h", item("zoom6"), [&] { return stripsSince(zoomAt); }, &zoomed);
    printf("zoomed to 6 h: strips in view painted again after %lld ms\n", zoomed);
    peakAtArchive = qMax(peakAtArchive, residentKiB());
    const long atArchive = residentKiB();

    qint64 left = -1;
    measureClick("Live tab", item("tab0"), [&] { return !page->property("playerReady").toBool(); }, &left);
    waitFor(5000);
    const long after = residentKiB();

    printf("click          handled  longest stall after  GUI CPU until shown\n");
    for (const Click &c : qAsConst(clicks))
        printf("%-13s  %5lld ms  %11lld ms  %14.0f ms\n", c.what, c.handled, c.stall, c.cpu);
    printf("resident memory: Live %.0f MiB, Archive %.0f MiB (highest seen %.0f MiB), Live again %.0f MiB (%+.0f %%), "
           "peak of the process %.0f MiB\n",
           before / 1024.0, atArchive / 1024.0, peakAtArchive / 1024.0, after / 1024.0,
           100.0 * (after - before) / before, peakResidentKiB() / 1024.0);

    // The Archive click while the journal polls every computer: at moments
    // spread over a polling round, and between two rounds.
    PollWatch polls(clock);
    qint64 roundLength = 0;
    const qint64 firstRound = polls.nextRound();
    const int answers = firstRound < 0 ? 0 : polls.roundAnswers(firstRound, &roundLength);
    if (answers < 2) {
        fprintf(stderr, "the journal's polling rounds were not seen\n");
        return 1;
    }
    printf("journal polling round: %d requests answered within %lld ms, %.1f ms a request\n", answers,
           roundLength, double(roundLength) / (answers - 1));
    printf("Archive click during polling  strips in view after\n");
    qint64 worst = 0;
    const double moments[] = { 0.0, 0.25, 0.5, 0.75, -1.0 };
    for (double moment : moments) {
        const qint64 start = polls.nextRound();
        if (start < 0) {
            fprintf(stderr, "no polling round came\n");
            return 1;
        }
        // Between two rounds: halfway from this round's end to the next one.
        const qint64 delay = moment >= 0 ? qint64(moment * roundLength)
                                         : roundLength + (JournalViewController::pollIntervalMs - roundLength) / 2;
        const qint64 at = start + delay;
        if (at > clock.elapsed())
            waitFor(int(at - clock.elapsed()));
        const qint64 clicked = clock.elapsed();
        click(view, item("tab1"));
        const qint64 strips = waitUntil([&] { return stripsSince(clicked); });
        worst = qMax(worst, strips < 0 ? std::numeric_limits<qint64>::max() : strips);
        if (moment >= 0)
            printf("%+6lld ms into the round    %8lld ms\n", clicked - start, strips);
        else
            printf("between two rounds          %8lld ms\n", strips);
        click(view, item("tab0"));
        waitUntil([&] { return !page->property("playerReady").toBool(); });
        waitFor(1000);
    }
    printf("longest from an Archive click to its strips: %lld ms\n", worst);
    printf("load average at the end: %s\n", qPrintable(loadAverage()));
    fflush(stdout);
    return 0;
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
    parser.addOption({ "archive", "The Archive page of a large server instead of the live grid." });
    parser.addOption({ "computers", "Computers of the large server.", "n", "50" });
    parser.addOption({ "per-computer", "Cameras per computer of the large server.", "n", "100" });
    parser.process(app);
    const int seconds = parser.value("seconds").toInt();
    const int cameras = qBound(1, parser.value("cameras").toInt(), 16);
    const bool archive = parser.isSet("archive");
    const int computerCount = qMax(1, parser.value("computers").toInt());
    const int perComputer = qMax(1, parser.value("per-computer").toInt());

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
    inventory.write(QJsonDocument(archive ? largeInventory(computerCount, perComputer)
                                          : QJsonObject{ { "users", QJsonArray{ QJsonObject{ { "user", "admin" }, { "password", "admin-pass" } } } },
                                                         { "computers", computers }, { "cameras", cameraList } })
                        .toJson(QJsonDocument::Compact));
    inventory.close();
    if (archive)
        tiles = QJsonArray();

    SimulatorProcess sim;
    if (!sim.start({ "--inventory", inventory.fileName(), "--journal-interval", "0" }, 120000)) {
        fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }

    const QJsonObject record = WindowFixture::serverRecord(kServerUuid, "Simulator", sim);
    QFile settings(home.path() + "/vorlan_mirel_devel_v2.xml");
    settings.open(QIODevice::WriteOnly);
    settings.write("<config><realm title=\"default_realm\">"
                   + WindowFixture::param("Common.Servers.Data", "bytearray",
                                          QJsonDocument(QJsonArray{ record }).toJson().toHex())
                   + WindowFixture::param("Common.Servers.Active", "bytearray",
                                          QJsonDocument(QJsonArray{ kServerUuid }).toJson().toHex())
                   + WindowFixture::param("Video.Common.ShowInTray", "string", "false")
                   + WindowFixture::param("Common.Application.Size.Width", "numeric", "1600")
                   + WindowFixture::param("Common.Application.Size.Height", "numeric", "1000")
                   + WindowFixture::param("Video.Quor.Live.Layout", "numeric", "4", false)
                   + WindowFixture::param("Video.Quor.Live.Tiles", "string",
                                          QJsonDocument(tiles).toJson(QJsonDocument::Compact), false)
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

    if (archive) {
        const int status = archiveCase(view, computerCount * perComputer);
        sim.stop();
        std::_Exit(status);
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
