// The real main window (the QML shell with the desktop documents, as the
// launcher builds it) on the test's X server against the simulator, driven
// by mouse events on items found by objectName and checked on the
// simulator's request log and on the screen. Each case saves a screenshot
// of the window into the build folder.
#include "quickitems.h"
#include "simulatorprocess.h"
#include "windowfixture.h"

#include "core/common/configuration.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Generous bounds: the window tests must pass on a loaded two-core machine.
// Each wait ends as soon as the state it waits for is reached.
constexpr int kWaitMs = 30000;
constexpr int kLongWaitMs = 60000;

const char *const kServerUuid = "{8e0f5a14-9b57-4d1c-a3f0-2c6d7e8f9a01}";

// The share of sampled pixels that differ between two pictures of one area.
double changedShare(const QImage &a, const QImage &b, const QRect &area)
{
    int changed = 0;
    int total = 0;
    for (int y = area.top(); y < area.bottom(); y += 4) {
        for (int x = area.left(); x < area.right(); x += 4) {
            ++total;
            if (a.pixel(x, y) != b.pixel(x, y))
                ++changed;
        }
    }
    return total ? double(changed) / total : 0.0;
}

// The share of sampled pixels that are not black: a tile showing a picture.
double litShare(const QImage &image, const QRect &area)
{
    int lit = 0;
    int total = 0;
    for (int y = area.top(); y < area.bottom(); y += 4) {
        for (int x = area.left(); x < area.right(); x += 4) {
            ++total;
            if (qGray(image.pixel(x, y)) > 40)
                ++lit;
        }
    }
    return total ? double(lit) / total : 0.0;
}

// The share of sampled pixels in a colour of recording on a timeline strip:
// continuous, alarm, or both.
double recordedShare(const QImage &image, const QRect &area)
{
    const QList<QColor> recording = { QColor(234, 70, 60), QColor(115, 139, 199), QColor(116, 160, 85) };
    int recorded = 0;
    int total = 0;
    for (int y = area.top(); y < area.bottom(); y += 2) {
        for (int x = area.left(); x < area.right(); x += 2) {
            ++total;
            const QColor pixel = image.pixelColor(x, y);
            for (const QColor &colour : recording) {
                if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                        + qAbs(pixel.blue() - colour.blue())
                    < 24) {
                    ++recorded;
                    break;
                }
            }
        }
    }
    return total ? double(recorded) / total : 0.0;
}

// Clicks of the left button on the X server, `count` of them `delayMs` apart.
bool clickRun(const QPoint &global, int count, int delayMs)
{
    return QProcess::execute("xdotool", { "mousemove", QString::number(global.x()), QString::number(global.y()),
                                          "click", "--repeat", QString::number(count), "--delay",
                                          QString::number(delayMs), "1" })
           == 0;
}

} // namespace

class TstDesktopWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void liveGridShowsFourMovingCameras();
    void padUpSendsUpThenUpStop();
    void presetSendsChosePresetWithItsKey();
    void snapshotFileAppears();
    void snapshotReportsWhereItWentOrWhyNot_data();
    void snapshotReportsWhereItWentOrWhyNot();
    void enlargedTileKeepsItsStream();
    void journalListsEventsAndPagesOnScroll();
    void journalFailureIsShownAndRetried();
    void journalSlowPageIsNotTheLast();
    void journalNewEventsComeNewestFirstByName();
    void archivePlaysFromClickedPointAndStepsAFrame();
    void archiveTileEnlargesAndKeepsItsStream();
    void archiveStripShowsOnlyItsOwnWindow();
    void archiveQuickClicksAllCount();
    void archiveTileWaitsForTheNewPoolAfterALostSession();
    void leavingTheArchiveLeavesNoPool();
    void archiveVisitAfterAnotherAsksOnce();
    void archiveFailureIsShownAndTriedAgain();
    void archiveLoadsAfterRestart();
    void warningAppearsInWindow();
    void droppedCameraTakesTheTile();
    void serverDownShowsItsErrorText();

private:
    QQuickItem *item(const QString &objectName, QQuickItem *within = nullptr) const
    {
        return m_window.item(objectName, within);
    }
    QQuickItem *waitForItem(const QString &objectName, QQuickItem *within = nullptr) const
    {
        return m_window.waitForItem(objectName, within);
    }
    QPoint centre(QQuickItem *target) const { return m_window.centre(target); }
    // A timeline strip's track inside its border, which is light itself.
    static QRect trackArea(QQuickItem *track)
    {
        return track->mapRectToScene(QRectF(3, 3, track->width() - 6, track->height() - 6)).toRect();
    }
    void click(QQuickItem *target) { QVERIFY(target); m_window.click(target); }
    void screenshot(const QString &name) { QVERIFY(m_window.screenshot(name)); }
    QStringList cameraCommands(const QString &camera) const;
    QStringList notifications() const;
    QStringList journalRows(const QString &role) const;
    int countRequests(const QString &method, const QString &pathEnd, const QString &queryKey = QString(),
                      const QString &queryValue = QString()) const;

    SimulatorProcess m_sim;
    QTemporaryDir m_snapshots;
    WindowFixture m_window;
    QQuickView *m_view = nullptr;
};

QStringList TstDesktopWindow::cameraCommands(const QString &camera) const
{
    QStringList commands;
    for (const QJsonObject &request : m_sim.requests("/VorlanFacade/camera/" + camera))
        commands << request.value("query").toObject().value("command").toString();
    return commands;
}

// The texts of the notifications shown in the window.
QStringList TstDesktopWindow::notifications() const
{
    return m_window.notifications();
}

// The rows of the journal list: each row's value of `role`.
QStringList TstDesktopWindow::journalRows(const QString &role) const
{
    return modelRows(item("journalList")->property("model").value<QObject *>(), role);
}

// Requests of the facade whose path ends in pathEnd, optionally with a
// query item of that value ("*" for any value above 0).
int TstDesktopWindow::countRequests(const QString &method, const QString &pathEnd, const QString &queryKey,
                                    const QString &queryValue) const
{
    int count = 0;
    for (const QJsonObject &request : m_sim.requests("/VorlanFacade/*")) {
        if (request.value("method").toString() != method || !request.value("path").toString().endsWith(pathEnd))
            continue;
        const QString value = request.value("query").toObject().value(queryKey).toString();
        if (queryKey.isEmpty() || value == queryValue || (queryValue == "*" && value.toDouble() > 0))
            ++count;
    }
    return count;
}

void TstDesktopWindow::initTestCase()
{
    QVERIFY(m_snapshots.isValid());
    // No generated journal events: the warning below is the only one.
    QVERIFY2(m_sim.start({ "--journal-interval", "0" }), qPrintable(m_sim.errorString()));

    // The simulator's server, opened at start; snapshots into a folder of the test.
    // The archive was left an hour and a half ago, so that its view holds
    // that much recording at any time of day, also just after midnight.
    const QByteArray left = QDateTime::currentDateTime().addSecs(-90 * 60).toString(Qt::ISODateWithMs).toUtf8();
    QVERIFY2(m_window.start({ WindowFixture::serverRecord(kServerUuid, "Simulator", m_sim) },
                            WindowFixture::param("Video.Snapshot.Path", "string", m_snapshots.path().toUtf8())
                                + WindowFixture::param("Video.Snapshot.Format", "string", "png")
                                + WindowFixture::param("View.LastPlayer.Pos", "string", left)),
             qPrintable(m_window.errorString()));
    m_view = m_window.view();
    // The server opens and its devices are listed.
    QVERIFY(waitForItem("device_cam-4"));
}

void TstDesktopWindow::cleanupTestCase()
{
}

// A case that failed half-way leaves no canned answers behind, and no
// reply held.
void TstDesktopWindow::cleanup()
{
    m_sim.clearFaults();
}

void TstDesktopWindow::liveGridShowsFourMovingCameras()
{
    click(item("tab0"));
    click(item("layout2"));
    for (const char *camera : { "cam-1", "cam-2", "cam-3", "cam-4" }) {
        QQuickItem *row = waitForItem(QString("device_") + camera);
        QVERIFY(row);
        QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier, row->mapToScene(QPointF(40, row->height() / 2)).toPoint());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.state().value("streams").toInt(), 4, kWaitMs);
    for (int i = 0; i < 4; ++i)
        QTRY_COMPARE_WITH_TIMEOUT(item(QString("tile%1").arg(i))->property("status").toString(), QString("open"), kWaitMs);
    // Every tile's picture moves: each differs from how it looked a moment
    // ago (on a loaded machine frames come late, so wait for it).
    QTest::qWait(1500);
    const QImage first = m_view->grabWindow();
    auto unchangedTiles = [&] {
        const QImage now = m_view->grabWindow();
        QStringList unchanged;
        for (int i = 0; i < 4; ++i) {
            QQuickItem *tile = item(QString("tile%1").arg(i));
            const QRect area = tile->mapRectToScene(QRectF(8, 30, tile->width() - 16, tile->height() - 38)).toRect();
            if (changedShare(first, now, area) <= 0.01)
                unchanged << QString::number(i);
        }
        return unchanged;
    };
    QTRY_COMPARE_WITH_TIMEOUT(unchangedTiles(), QStringList(), kWaitMs);
    screenshot("live-grid");
}

void TstDesktopWindow::padUpSendsUpThenUpStop()
{
    click(item("tile1"));
    QCOMPARE(item("tile1")->property("deviceId").toString(), QString("cam-2"));
    QQuickItem *up = waitForItem("ptzUp");
    QTRY_VERIFY_WITH_TIMEOUT(up->isVisible(), kWaitMs);
    m_sim.clearRequests();
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, centre(up));
    QTRY_COMPARE_WITH_TIMEOUT(cameraCommands("cam-2"), QStringList{ "Up" }, kWaitMs);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, centre(up), 300);
    QTRY_COMPARE_WITH_TIMEOUT(cameraCommands("cam-2"), (QStringList{ "Up", "UpStop" }), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(item("ptzResult")->property("text").toString().contains("done"), kWaitMs);
    screenshot("ptz");
}

void TstDesktopWindow::presetSendsChosePresetWithItsKey()
{
    m_sim.clearRequests();
    QQuickItem *preset = waitForItem("preset_2");
    QVERIFY(preset);
    QTRY_VERIFY_WITH_TIMEOUT(preset->isVisible() && preset->width() > 0, kWaitMs);
    click(preset);
    QTRY_COMPARE_WITH_TIMEOUT(cameraCommands("cam-2"), QStringList{ "ChosePreset" }, kWaitMs);
    const QJsonObject query = m_sim.requests("/VorlanFacade/camera/cam-2").first().value("query").toObject();
    QCOMPARE(query.value("param").toString(), QString("2"));
}

void TstDesktopWindow::snapshotFileAppears()
{
    QQuickItem *tile = item("tile0");
    click(tile);
    click(item("snapshotButton", tile));
    QTRY_COMPARE_WITH_TIMEOUT(QDir(m_snapshots.path()).entryList({ "*.png" }, QDir::Files).size(), 1, kWaitMs);
    const QString name = QDir(m_snapshots.path()).entryList({ "*.png" }, QDir::Files).first();
    QVERIFY(!QImage(m_snapshots.path() + "/" + name).isNull());
    QTRY_VERIFY_WITH_TIMEOUT(notifications().join('\n').contains("Snapshot"), kWaitMs);
    screenshot("snapshot");
}

void TstDesktopWindow::snapshotReportsWhereItWentOrWhyNot_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("newHome");
    // The settings file of this test gives the key an empty default, as the
    // demo's does: an empty setting once wrote to the root folder.
    QTest::newRow("empty folder setting") << "" << true << false;
    // A new account's home has no pictures folder yet.
    QTest::newRow("empty folder setting, no pictures folder yet") << "" << true << true;
    // A folder that takes no files, whoever runs the test.
    QTest::newRow("folder that takes no files") << "/proc" << false << false;
}

// The message names the file really written, or tells why none was; an
// unusable folder setting never sends the file elsewhere than the pictures
// folder.
void TstDesktopWindow::snapshotReportsWhereItWentOrWhyNot()
{
    QFETCH(QString, folder);
    QFETCH(bool, saved);
    QFETCH(bool, newHome);
    ConfigParamPtr path = Configuration::instance()->getParam("Video.Snapshot.Path");
    const QByteArray home = qgetenv("HOME");
    QTemporaryDir otherHome;
    QVERIFY(otherHome.isValid());
    if (newHome)
        qputenv("HOME", QFile::encodeName(otherHome.path()));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (newHome)
        QVERIFY(!QFileInfo::exists(pictures));
    else
        QVERIFY(QDir().mkpath(pictures));
    const QStringList rootFiles = QDir::root().entryList(QDir::Files);
    auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        path->setValueAsVariant(m_snapshots.path());
        for (const QString &name : QDir::root().entryList(QDir::Files)) {
            if (!rootFiles.contains(name))
                QFile::remove(QDir::root().filePath(name));
        }
        for (const QString &name : QDir(pictures).entryList(QDir::Files))
            QFile::remove(QDir(pictures).filePath(name));
    });
    QQuickItem *tile = item("tile0");
    QTRY_COMPARE_WITH_TIMEOUT(tile->property("status").toString(), QString("open"), kWaitMs);
    path->setValueAsVariant(folder);
    click(item("snapshotButton", tile));
    if (!saved) {
        QTRY_VERIFY_WITH_TIMEOUT(notifications().join('\n').contains("not saved: \"/proc/"), kWaitMs);
        QVERIFY(!notifications().join('\n').contains("saved as /proc"));
        screenshot("snapshot-failed");
        return;
    }
    const QString wanted = "saved as " + pictures + "/";
    QTRY_VERIFY_WITH_TIMEOUT(notifications().join('\n').contains(wanted), kWaitMs);
    const QStringList files = QDir(pictures).entryList({ "*.png" }, QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(notifications().join('\n').contains(wanted + files.first()));
}

void TstDesktopWindow::enlargedTileKeepsItsStream()
{
    const int opened = countRequests("POST", "/translation");
    QQuickItem *tile = item("tile2");
    click(item("enlargeButton", tile));
    QTRY_COMPARE_WITH_TIMEOUT(tile->width(), item("liveGrid")->width(), kWaitMs);
    QTest::qWait(500);
    click(item("enlargeButton", tile));
    QTRY_VERIFY_WITH_TIMEOUT(tile->width() < item("liveGrid")->width(), kWaitMs);
    QCOMPARE(countRequests("POST", "/translation"), opened);
    QCOMPARE(m_sim.state().value("streams").toInt(), 4);
}

void TstDesktopWindow::journalListsEventsAndPagesOnScroll()
{
    click(item("tab2"));
    QQuickItem *list = waitForItem("journalList");
    QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() >= 50, kWaitMs);
    const int firstPage = list->property("count").toInt();
    // The rows are laid out a frame after they came: until then the list
    // still stands at the end of its empty self.
    QTRY_VERIFY_WITH_TIMEOUT(!list->property("atYEnd").toBool(), kWaitMs);
    // Real wheel turns on the X server (button 5 scrolls down) until the
    // list stands at its end, which asks for the next page. On a loaded
    // machine the turns take effect late: wait on the list, not on a count.
    // Left of the middle: notifications of earlier cases, in the lower right
    // corner, may still cover the list's middle and take the turns.
    const QPoint global = m_view->mapToGlobal(list->mapToScene(QPointF(list->width() / 4, list->height() / 2)).toPoint());
    QElapsedTimer clock;
    clock.start();
    while (!list->property("atYEnd").toBool() && clock.elapsed() < kLongWaitMs) {
        QCOMPARE(QProcess::execute("xdotool", { "mousemove", QString::number(global.x()), QString::number(global.y()),
                                               "click", "--repeat", "3", "5" }),
                 0);
        QTest::qWait(200);
    }
    QVERIFY(list->property("atYEnd").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(countRequests("POST", "/journal", "offset", "50") >= 1, kLongWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(list->property("count").toInt() >= firstPage + 50, kLongWaitMs);
    screenshot("journal");
}

// A failing journal shows its error text and a retry button, never "No
// events."; the retry brings the events.
void TstDesktopWindow::journalFailureIsShownAndRetried()
{
    click(item("tab2"));
    m_sim.control("POST", "faults/path", { { "path", "/VorlanFacade/[^/]+/journal" }, { "regex", true },
                                           { "status", 500 }, { "error", "journal store offline" } });
    click(waitForItem("journalSearchButton"));
    QQuickItem *failure = waitForItem("journalFailure");
    QVERIFY(failure);
    QTRY_VERIFY_WITH_TIMEOUT(failure->isVisible(), kWaitMs);
    QVERIFY(failure->property("text").toString().contains("journal store offline"));
    QVERIFY(!item("journalState")->isVisible());
    screenshot("journal-failure");

    m_sim.control("DELETE", "faults/path", QJsonObject());
    click(item("journalRetry"));
    QTRY_VERIFY_WITH_TIMEOUT(item("journalList")->property("count").toInt() >= 50, kWaitMs);
    QVERIFY(!failure->isVisible());
}

// A page answer that comes late, after polling answers, is still no last
// page: the computer has more than 50 events.
void TstDesktopWindow::journalSlowPageIsNotTheLast()
{
    click(item("tab2"));
    // Only the searching query is slow; polling answers come meanwhile.
    m_sim.control("POST", "faults/path", { { "path", "/VorlanFacade/[^/]+/journal" }, { "regex", true },
                                           { "bodyContains", "SearchString" }, { "delayMs", 8000 } });
    m_sim.clearRequests();
    QQuickItem *search = waitForItem("journalSearch");
    search->setProperty("text", "entrance");
    click(item("journalSearchButton"));
    QQuickItem *page = item("journalPage");
    QTRY_VERIFY_WITH_TIMEOUT(countRequests("POST", "/journal") >= 2, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!page->property("loading").toBool(), kLongWaitMs);
    QCOMPARE(item("journalList")->property("count").toInt(), 50);
    QVERIFY(page->property("moreAvailable").toBool());
    QCOMPARE(item("journalState")->property("text").toString(), QString());
    search->setProperty("text", "");
}

// New events of one polling answer go on top newest first; subjects read by
// the names the device list gives them, categories in number order.
void TstDesktopWindow::journalNewEventsComeNewestFirstByName()
{
    click(item("tab2"));
    click(waitForItem("journalResetButton"));
    QTRY_VERIFY_WITH_TIMEOUT(item("journalList")->property("count").toInt() >= 50, kWaitMs);
    QVERIFY(item("journalComputer")->property("displayText").toString().contains("node-1"));
    const QDateTime base = QDateTime::currentDateTime().addMSecs(500);
    const QStringList texts{ "First of three", "Second of three", "Third of three" };
    for (int i = 0; i < texts.size(); ++i)
        m_sim.control("POST", "journal/event", { { "computer", "node-1" }, { "category", "1" }, { "subject", "cam-1" },
                                                 { "text", texts[i] },
                                                 { "time", base.addMSecs(10 * i).toString(Qt::ISODateWithMs) } });
    // The three may come in one polling answer or in two: wait for all.
    auto top = [&] {
        QStringList three = journalRows("text").mid(0, 3);
        three.sort();
        return three;
    };
    QStringList sorted = texts;
    sorted.sort();
    QTRY_COMPARE_WITH_TIMEOUT(top(), sorted, kLongWaitMs);
    QCOMPARE(journalRows("text").mid(0, 3), (QStringList{ "Third of three", "Second of three", "First of three" }));
    QCOMPARE(journalRows("subject").mid(0, 3), (QStringList{ "Entrance", "Entrance", "Entrance" }));
    QQuickItem *two = item("journalCategory_2");
    QQuickItem *ten = item("journalCategory_10");
    QVERIFY(two && ten);
    QVERIFY(ten->mapToScene(QPointF()).x() > two->mapToScene(QPointF()).x());
    screenshot("journal-new-events");
}

void TstDesktopWindow::archivePlaysFromClickedPointAndStepsAFrame()
{
    click(item("tab1"));
    QQuickItem *strip = waitForItem("timeline_rec-cam-1");
    QVERIFY(strip);
    // The replay plays as soon as the page is open, and the page says so.
    QTRY_COMPARE_WITH_TIMEOUT(item("playButton")->property("text").toString(), QString("■"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(item("replayTime")->property("text").toString() != "--:--:--", kWaitMs);
    QQuickItem *track = item("track", strip);
    // The recording strip is painted before the operator picks a point on it,
    // where the strip is once the page has laid it out.
    QTRY_VERIFY_WITH_TIMEOUT(litShare(m_view->grabWindow(), trackArea(track)) > 0.01, kWaitMs);
    // The calendar marks today, which the simulator recorded.
    QQuickItem *today = item("day_" + QDate::currentDate().toString(Qt::ISODate));
    QVERIFY(today);
    QTRY_VERIFY_WITH_TIMEOUT(today->property("recorded").toBool(), kWaitMs);
    // The simulator records from two hours ago up to now: play from one hour
    // ago, which the view holds, since it shows where the archive was left.
    QQuickItem *page = item("archivePage");
    const QDateTime viewStart = page->property("windowStart").toDateTime();
    const double span = page->property("spanMs").toDouble();
    const QDateTime target = QDateTime::currentDateTime().addSecs(-3600);
    const double ratio = double(viewStart.msecsTo(target)) / span;
    QVERIFY2(viewStart.isValid() && ratio > 0 && ratio < 1, qPrintable(viewStart.toString(Qt::ISODate)));
    m_sim.clearRequests();
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier,
                      track->mapToScene(QPointF(ratio * track->width(), track->height() / 2)).toPoint());
    // The pool moves to the clicked time and plays.
    QTRY_VERIFY_WITH_TIMEOUT(countRequests("PUT", "/time") >= 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(countRequests("PUT", "/speed", "speed", "*") >= 1, kWaitMs);
    QQuickItem *tile = waitForItem("archiveTile0");
    QVERIFY(tile);
    QTRY_COMPARE_WITH_TIMEOUT(tile->property("status").toString(), QString("open"), kWaitMs);
    // Recorded pictures reach the tile.
    const QRect area = tile->mapRectToScene(QRectF(8, 30, tile->width() - 16, tile->height() - 38)).toRect();
    QTRY_VERIFY_WITH_TIMEOUT(litShare(m_view->grabWindow(), area) > 0.2, kWaitMs);
    screenshot("archive");

    click(item("playButton"));
    click(item("frameForward"));
    QTRY_VERIFY_WITH_TIMEOUT(countRequests("POST", "/move/NextFrame") >= 1, kWaitMs);
}

// An archive tile enlarges over the archive's tiles and comes back with Esc,
// on the same stream all along.
void TstDesktopWindow::archiveTileEnlargesAndKeepsItsStream()
{
    click(item("tab1"));
    QQuickItem *tile = waitForItem("archiveTile1");
    QVERIFY(tile);
    QTRY_COMPARE_WITH_TIMEOUT(tile->property("status").toString(), QString("open"), kWaitMs);
    QQuickItem *area = tile->parentItem();
    // Every tile's stream runs before the count is taken.
    const auto allOpen = [area] {
        for (QQuickItem *other : area->childItems()) {
            if (other->objectName().startsWith("archiveTile") && other->isVisible()
                && (other->property("status").toString() != "open" || other->property("channelId").toInt() < 0))
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allOpen(), kWaitMs);
    const int channel = tile->property("channelId").toInt();
    const int streams = m_sim.state().value("streams").toInt();
    QQuickItem *button = item("enlargeButton", tile);
    click(button);
    QTRY_COMPARE_WITH_TIMEOUT(tile->size(), area->size(), kWaitMs);
    QVERIFY(!item("archiveTile0")->isVisible());
    const QRect picture = tile->mapRectToScene(QRectF(8, 30, tile->width() - 16, tile->height() - 38)).toRect();
    QTRY_VERIFY_WITH_TIMEOUT(litShare(m_view->grabWindow(), picture) > 0.2, kWaitMs);
    screenshot("archive-enlarged");
    // Esc goes to the window that has the keyboard, even while the pointer
    // rests on the button and its tooltip shows.
    QObject *tip = nullptr;
    for (QObject *child : button->children()) {
        if (child->inherits("QQuickToolTip"))
            tip = child;
    }
    QVERIFY(tip);
    QTRY_VERIFY_WITH_TIMEOUT(tip->property("opened").toBool(), kWaitMs);
    m_view->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_view));
    QTest::keyClick(m_view, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(tile->width() < area->width() && item("archiveTile0")->isVisible(), kWaitMs);
    QCOMPARE(tile->property("channelId").toInt(), channel);
    QCOMPARE(tile->property("status").toString(), QString("open"));
    QCOMPARE(m_sim.state().value("streams").toInt(), streams);
}

// A strip's picture belongs to the window it was painted for: moved
// earlier, the strip shows no recording of the window before while the new
// window's data is on its way, and says that it waits for it.
void TstDesktopWindow::archiveStripShowsOnlyItsOwnWindow()
{
    click(item("tab1"));
    QQuickItem *strip = waitForItem("timeline_rec-cam-1");
    QVERIFY(strip);
    QQuickItem *track = item("track", strip);
    QTRY_VERIFY_WITH_TIMEOUT(recordedShare(m_view->grabWindow(), trackArea(track)) > 0.01, kWaitMs);
    QQuickItem *pending = item("stripPending", strip);
    QVERIFY(pending && !pending->isVisible());
    // The recording data of the new window is held on its way.
    m_sim.control("POST", "faults/path", QJsonObject{ { "path", "/VorlanFacade/[^/]+/[^/]+/fragments" },
                                                      { "regex", true }, { "method", "POST" }, { "hang", true } });
    m_sim.clearRequests();
    click(item("earlier"));
    QTRY_VERIFY_WITH_TIMEOUT(countRequests("POST", "/fragments") >= 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(pending->isVisible(), kWaitMs);
    QCOMPARE(recordedShare(m_view->grabWindow(), trackArea(track)), 0.0);
    screenshot("archive-strip-pending");
    m_sim.clearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(!pending->isVisible(), kWaitMs);
    click(item("later"));
    QTRY_VERIFY_WITH_TIMEOUT(!pending->isVisible(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(recordedShare(m_view->grabWindow(), trackArea(track)) > 0.01, kWaitMs);
}

// Quick clicks of the operator on the X server, closer than a double click:
// each moves the view one step.
void TstDesktopWindow::archiveQuickClicksAllCount()
{
    click(item("tab1"));
    QQuickItem *page = item("archivePage");
    QTRY_VERIFY_WITH_TIMEOUT(page->property("playerReady").toBool(), kWaitMs);
    const QDateTime start = page->property("windowStart").toDateTime();
    const qint64 step = qint64(page->property("spanMs").toDouble()) / 2;
    QVERIFY(clickRun(m_view->mapToGlobal(centre(item("later"))), 8, 150));
    QTRY_COMPARE_WITH_TIMEOUT(page->property("windowStart").toDateTime(), start.addMSecs(8 * step), kWaitMs);
    QVERIFY(clickRun(m_view->mapToGlobal(centre(item("earlier"))), 8, 150));
    QTRY_COMPARE_WITH_TIMEOUT(page->property("windowStart").toDateTime(), start, kWaitMs);
}

// The session is lost while the archive plays. On the new session the tile
// opens its stream again before the server has made its new replay pool:
// meanwhile it says that it waits (never a healthy state over a black
// picture), and it asks for the stream on that connection as soon as the
// pool is there.
void TstDesktopWindow::archiveTileWaitsForTheNewPoolAfterALostSession()
{
    click(item("tab1"));
    QQuickItem *tile = waitForItem("archiveTile0");
    QVERIFY(tile);
    QTRY_COMPARE_WITH_TIMEOUT(tile->property("status").toString(), QString("open"), kWaitMs);
    m_sim.clearRequests();
    m_sim.control("POST", "faults/path",
                  QJsonObject{ { "path", "/VorlanFacade/replay" }, { "method", "POST" }, { "hang", true } });
    m_sim.control("POST", "sessions/expire", QJsonObject());
    // Every archive tile waits, each on a connection of its own.
    const auto allWait = [this] {
        int tiles = 0;
        for (int i = 0; i < 4; ++i) {
            QQuickItem *archiveTile = item(QString("archiveTile%1").arg(i));
            if (!archiveTile || !archiveTile->isVisible())
                continue;
            if (archiveTile->property("status").toString() != "waiting")
                return -1;
            ++tiles;
        }
        return tiles;
    };
    QStringList waiting;
    QTRY_VERIFY_WITH_TIMEOUT(allWait() > 0 && countRequests("POST", "/replay") >= 1
                                 && (waiting = m_sim.socketsWithoutStream()).size() >= allWait(),
                             kLongWaitMs);
    const QString text = item("tileStatus", tile)->property("text").toString();
    QVERIFY2(text.contains("Waiting") && text.contains("not started the stream"), qPrintable(text));
    screenshot("archive-waiting-for-pool");
    const int released = m_sim.requests().size();
    m_sim.clearFaults();
    QTRY_COMPARE_WITH_TIMEOUT(tile->property("status").toString(), QString("open"), kWaitMs);
    const QList<QJsonObject> since = m_sim.requests().mid(released);
    QStringList asked;
    for (const QJsonObject &request : since) {
        const QString path = request.value("path").toString();
        if (request.value("method").toString() == "POST" && path.section('/', 3, 3) == "replay")
            asked << path.section('/', 2, 2);
    }
    QVERIFY(!asked.isEmpty());
    for (const QString &socket : asked)
        QVERIFY2(waiting.contains(socket), qPrintable(socket + " not in " + waiting.join(' ')));
}

// Back on the Live page the archive player is off: its tiles' streams and
// its replay pool are gone from the server, the streams first.
void TstDesktopWindow::leavingTheArchiveLeavesNoPool()
{
    click(item("tab1"));
    QVERIFY(waitForItem("timeline_rec-cam-1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.state().value("pools").toInt(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(waitForItem("archiveTile0")->property("status").toString(), QString("open"), kWaitMs);
    m_sim.clearRequests();
    click(item("tab0"));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.state().value("pools").toInt(), 0, kWaitMs);
    QStringList deletions;
    for (const QJsonObject &request : m_sim.answeredRequests("/VorlanFacade/replay/*")) {
        if (request.value("method").toString() == "DELETE")
            deletions << request.value("path").toString().section('/', 3) + " " + QString::number(request.value("status").toInt());
    }
    // Its streams, then the pool itself.
    QVERIFY2(deletions.size() >= 2, qPrintable(deletions.join(", ")));
    QVERIFY2(!deletions.last().contains('/') && deletions.last().endsWith(" 200"), qPrintable(deletions.join(", ")));
}

// A visit of the Archive after an earlier one asks once for each
// computer's recording data of its window, as the first visit does: not
// first for the window of the visit before.
void TstDesktopWindow::archiveVisitAfterAnotherAsksOnce()
{
    click(item("tab1"));
    QQuickItem *strip = waitForItem("timeline_rec-cam-1");
    QVERIFY(strip);
    QTRY_VERIFY_WITH_TIMEOUT(recordedShare(m_view->grabWindow(), trackArea(item("track", strip))) > 0.01, kWaitMs);
    click(item("tab0"));
    QTRY_VERIFY_WITH_TIMEOUT(!item("timeline_rec-cam-1") && m_sim.state().value("pools").toInt() == 0, kWaitMs);
    m_sim.clearRequests();
    click(item("tab1"));
    strip = waitForItem("timeline_rec-cam-1");
    QVERIFY(strip);
    // Its picture comes from the last answer of its computer.
    QTRY_VERIFY_WITH_TIMEOUT(recordedShare(m_view->grabWindow(), trackArea(item("track", strip))) > 0.01, kWaitMs);
    QStringList asked;
    for (const QJsonObject &request : m_sim.requests("/VorlanFacade/*")) {
        const QString path = request.value("path").toString();
        if (request.value("method").toString() == "POST" && path.endsWith("/fragments"))
            asked << path;
    }
    QVERIFY2(asked.contains("/VorlanFacade/node-1/rec-cam-1/fragments"), qPrintable(asked.join(", ")));
    QStringList once = asked;
    once.removeDuplicates();
    QVERIFY2(once.size() == asked.size(), qPrintable(asked.join(", ")));
}

// Records that cannot be read are a failure with the server's text, not an
// empty archive; once they can, the operator's retry starts the player.
void TstDesktopWindow::archiveFailureIsShownAndTriedAgain()
{
    click(item("tab0"));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.state().value("pools").toInt(), 0, kWaitMs);
    m_sim.control("POST", "faults/path", QJsonObject{ { "path", "/VorlanFacade/[^/]+/records" }, { "regex", true },
                                                      { "status", 500 }, { "error", "records store offline" } });
    click(item("tab1"));
    QQuickItem *failure = waitForItem("archiveFailure");
    QVERIFY(failure);
    QTRY_VERIFY_WITH_TIMEOUT(failure->isVisible() && failure->property("text").toString().contains("records store offline"),
                             kWaitMs);
    QVERIFY(!item("archiveSourcesEmpty")->property("text").toString().contains("No archived sources"));
    QCOMPARE(m_sim.state().value("pools").toInt(), 0);
    screenshot("archive-failure");
    m_sim.clearFaults();
    click(item("archiveRetry"));
    QVERIFY(waitForItem("timeline_rec-cam-1"));
    QTRY_VERIFY_WITH_TIMEOUT(!failure->isVisible(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.state().value("pools").toInt(), 1, kWaitMs);
    click(item("tab0"));
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.state().value("pools").toInt(), 0, kWaitMs);
}

// The restart button reloads the window: the Archive page loads again
// afterwards, and a restart while it is open leaves no pool behind.
void TstDesktopWindow::archiveLoadsAfterRestart()
{
    click(item("tab0"));
    click(item("tab1"));
    QVERIFY(waitForItem("timeline_rec-cam-1"));
    click(item("tab0"));
    click(item("restartButton"));
    QVERIFY(m_window.followRestart());
    m_view = m_window.view();
    click(waitForItem("tab1"));
    QVERIFY(waitForItem("timeline_rec-cam-1"));
    QTRY_COMPARE_WITH_TIMEOUT(waitForItem("archiveTile0")->property("status").toString(), QString("open"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.state().value("pools").toInt(), 1, kWaitMs);
    QQuickItem *today = item("day_" + QDate::currentDate().toString(Qt::ISODate));
    QTRY_VERIFY_WITH_TIMEOUT(today && today->property("recorded").toBool(), kWaitMs);
    screenshot("archive-after-restart");

    click(item("restartButton"));
    QVERIFY(m_window.followRestart());
    m_view = m_window.view();
    QTRY_COMPARE_WITH_TIMEOUT(m_sim.state().value("pools").toInt(), 0, kWaitMs);
    click(waitForItem("tab0"));
    QVERIFY(waitForItem("device_cam-4"));
}

void TstDesktopWindow::warningAppearsInWindow()
{
    // The operator picks the warning category in the settings.
    click(item("tab4"));
    QQuickItem *warning = waitForItem("warning_5");
    QVERIFY(warning);
    click(warning);
    QTRY_VERIFY_WITH_TIMEOUT(warning->property("checked").toBool(), kWaitMs);
    QVERIFY(Configuration::instance()->getParam("Journal.Warning.Categories")->valueAsVariant().toString().contains("\"5\""));
    click(item("tab0"));

    const QJsonValue event = m_sim.control("POST", "journal/event",
                                           { { "computer", "node-1" }, { "category", "5" }, { "text", "Smoke in hall B" }, { "subject", "cam-1" } });
    QVERIFY(event.isObject());
    QTRY_VERIFY_WITH_TIMEOUT(notifications().join('\n').contains("Smoke in hall B"), kWaitMs);
    screenshot("warning");
}

void TstDesktopWindow::droppedCameraTakesTheTile()
{
    click(item("tab0"));
    QQuickItem *row = waitForItem("device_cam-1");
    QQuickItem *target = item("tile3");
    QVERIFY(row && target);
    // A real drag with the X pointer: press, move in steps, release.
    const QPoint from = m_view->mapToGlobal(row->mapToScene(QPointF(40, row->height() / 2)).toPoint());
    const QPoint to = m_view->mapToGlobal(centre(target));
    auto xdotool = [](const QStringList &args) { return QProcess::execute("xdotool", args); };
    QCOMPARE(xdotool({ "mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1" }), 0);
    QTest::qWait(100);
    for (int step = 1; step <= 10; ++step) {
        const QPoint p = from + (to - from) * step / 10;
        QCOMPARE(xdotool({ "mousemove", QString::number(p.x()), QString::number(p.y()) }), 0);
        QTest::qWait(50);
    }
    QCOMPARE(xdotool({ "mouseup", "1" }), 0);
    QTRY_COMPARE_WITH_TIMEOUT(target->property("deviceId").toString(), QString("cam-1"), kWaitMs);
    // The camera left its old tile, which took the replaced one.
    QCOMPARE(item("tile0")->property("deviceId").toString(), QString("cam-4"));
    QTRY_COMPARE_WITH_TIMEOUT(target->property("status").toString(), QString("open"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(item("tile0")->property("status").toString(), QString("open"), kWaitMs);
}

void TstDesktopWindow::serverDownShowsItsErrorText()
{
    // The server refuses new sessions and the running one ends.
    m_sim.control("POST", "faults/session", { { "mode", "refuse" }, { "status", 503 } });
    m_sim.control("POST", "sessions/expire", QJsonObject());
    click(item("tab3"));
    QQuickItem *list = waitForItem("serverList");
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        QQuickItem *state = item("serverState", list);
        return state && state->property("text").toString().startsWith("error —");
    }(), 30000);
    screenshot("server-error");
    click(item("tab0"));
    QTRY_COMPARE_WITH_TIMEOUT(item("tile0")->property("status").toString(), QString("error"), kWaitMs);
    QVERIFY(!item("tileStatus", item("tile0"))->property("text").toString().isEmpty());
    m_sim.clearFaults();
}

int main(int argc, char **argv)
{
    // Video output needs the OpenGL scene graph (Mesa's software GL here).
    qunsetenv("QT_QUICK_BACKEND");
    qputenv("LANG", "en_US.UTF-8");
    QApplication app(argc, argv);
    TstDesktopWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopwindow.moc"
