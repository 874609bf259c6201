// The real main window with two servers open at once, each a simulator of
// its own that knows the same device, computer and command ids: each
// server's devices listed under its name, favourites, tiles, camera control
// and command results kept apart by server, the texts that tell the
// operator why a command was refused, stream stops that log no failure, the
// removal of a server and a realm switch; the journal of a computer that
// both servers know, and the warnings of both. Runs on the test's X server; each
// case waits on the state it checks and saves a screenshot of the window
// into the build folder.
#include "simulatorprocess.h"
#include "windowfixture.h"

#include "core/common/configuration.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"
#include "video/core/vorlanapi.h"
#include "video/view/journalviewcontroller.h"

#include "quickitems.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryFile>
#include <QtTest>

namespace {

// Generous bounds: the window tests must pass on a loaded two-core machine.
// Each wait ends as soon as the state it waits for is reached.
constexpr int kWaitMs = 30000;
constexpr int kLongWaitMs = 60000;

const char *const kNorthUuid = "{5b1d6e2a-0c47-4f58-9e13-7a2b4c6d8e01}";
const char *const kSouthUuid = "{5b1d6e2a-0c47-4f58-9e13-7a2b4c6d8e02}";

// The second server knows the first one's ids under names of its own.
const char kSouthInventory[] = R"({
  "users": [{"user": "admin", "password": "admin-pass"}],
  "computers": [{"id": "node-1", "name": "Recorder South"}],
  "cameras": [{"id": "cam-1", "computer": "node-1", "name": "South gate"},
              {"id": "cam-2", "computer": "node-1", "name": "South yard", "ptz": true,
               "presets": [{"Key": 1, "Value": "Quay"}, {"Key": 2, "Value": "Ramp"}]}],
  "microphones": [{"id": "mic-1", "computer": "node-1", "name": "South microphone"}],
  "userCommands": [{"id": "cmd-1", "computer": "node-1", "name": "Open gate"},
                   {"id": "cmd-2", "computer": "node-1", "name": "Lights on"}]
})";

// Warnings come from the worker threads too.
QMutex g_warningsGuard;
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        QMutexLocker locker(&g_warningsGuard);
        g_warnings << text;
    }
    g_previousHandler(type, context, text);
}

QString warnings()
{
    QMutexLocker locker(&g_warningsGuard);
    return g_warnings.join('\n');
}

void forgetWarnings()
{
    QMutexLocker locker(&g_warningsGuard);
    g_warnings.clear();
}

QString jsonSetting(const char *key)
{
    return QString::fromUtf8(Configuration::instance()->getParam(key)->valueAsVariant().toByteArray());
}

} // namespace

class TstDesktopServers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void bothServersListedUnderTheirNames();
    void archiveAsksTheDaysOncePerRecordAndServer();
    void favouriteBelongsToItsServer();
    void tilesAndCameraControlOnTheirOwnServer();
    void presetRefusedWhileAnotherOperatorHolds();
    void commandResultsBelongToTheirServer();
    void closedTileLogsNoFailure();
    void journalKeepsToTheChosenServer();
    void warningsNameTheirServer();
    void removedServerDisconnects();
    void realmSwitchKeepsTheTab();

private:
    // The items of that objectName; with a server id, those whose
    // "serverId" property names that server.
    QList<QQuickItem *> items(const QString &objectName, int serverId = -1, QQuickItem *within = nullptr) const;
    QQuickItem *item(const QString &objectName, int serverId = -1, QQuickItem *within = nullptr) const;
    QQuickItem *waitForItem(const QString &objectName, int serverId = -1);
    // A visible item showing exactly that text: a dialog's "Yes" button, an
    // entry of an open list.
    QQuickItem *shown(const QString &text, QQuickItem *within = nullptr) const;
    QPoint centre(QQuickItem *item) const;
    void click(QQuickItem *item);
    void doubleClick(QQuickItem *item);
    void screenshot(const QString &name);
    QStringList notifications() const;
    QQuickView *findView() const;
    int serverId(const char *uuid) const;
    int cameraCommands(SimulatorProcess &sim, const QString &camera, const QString &command);
    // The command buttons as the operator sees them, and what each server
    // was asked to run, for failure messages.
    QString commandButtons();
    // The journal page's rows: each row's value of `role`.
    QStringList journalRows(const char *role) const;
    // Adds an event, as of now, to a computer's journal on a simulator.
    static void addEvent(SimulatorProcess &sim, const QString &computer, const QString &category,
                         const QString &subject, const QString &text);
    JournalViewController *journalView() const;

    SimulatorProcess m_north;
    SimulatorProcess m_south;
    WindowFixture m_window;
    // The window in use: a realm switch makes a new one.
    QPointer<QQuickView> m_view;
    int m_northId = -1;
    int m_southId = -1;
};

QList<QQuickItem *> TstDesktopServers::items(const QString &objectName, int serverId, QQuickItem *within) const
{
    const QList<QQuickItem *> found = matchingItems(within ? within : m_view->contentItem(),
                                                    [&](QQuickItem *item) { return item->objectName() == objectName; });
    if (serverId < 0)
        return found;
    QList<QQuickItem *> ofServer;
    for (QQuickItem *candidate : qAsConst(found)) {
        const QVariant id = candidate->property("serverId");
        if (id.isValid() && id.toInt() == serverId)
            ofServer << candidate;
    }
    return ofServer;
}

QQuickItem *TstDesktopServers::item(const QString &objectName, int serverId, QQuickItem *within) const
{
    const QList<QQuickItem *> found = items(objectName, serverId, within);
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem *TstDesktopServers::waitForItem(const QString &objectName, int serverId)
{
    QQuickItem *found = nullptr;
    QElapsedTimer clock;
    clock.start();
    while (!(found = item(objectName, serverId)) && clock.elapsed() < kWaitMs)
        QTest::qWait(100);
    return found;
}

QQuickItem *TstDesktopServers::shown(const QString &text, QQuickItem *within) const
{
    QQuickItem *found = nullptr;
    walkItems(within ? within : m_view->contentItem(), [&](QQuickItem *node) {
        if (!node->isVisible())
            return ItemWalk::Past;
        if (node->property("text").toString() != text || node->width() <= 0)
            return ItemWalk::Into;
        found = node;
        return ItemWalk::Stop;
    });
    return found;
}

QPoint TstDesktopServers::centre(QQuickItem *target) const
{
    return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
}

void TstDesktopServers::click(QQuickItem *target)
{
    QVERIFY(target);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, centre(target));
}

void TstDesktopServers::doubleClick(QQuickItem *target)
{
    QVERIFY(target);
    QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier,
                       target->mapToScene(QPointF(40, target->height() / 2)).toPoint());
}

void TstDesktopServers::screenshot(const QString &name)
{
    const QImage shot = m_view->grabWindow();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral(ZYN_BINARY_ROOT "/desktop-") + name + ".png"));
}

QStringList TstDesktopServers::notifications() const
{
    QStringList texts;
    for (QQuickItem *text : items("notificationText"))
        texts << text->property("text").toString();
    return texts;
}

QQuickView *TstDesktopServers::findView() const
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *view = qobject_cast<QQuickView *>(window);
        if (view && view->rootObject())
            return view;
    }
    return nullptr;
}

int TstDesktopServers::serverId(const char *uuid) const
{
    const MediaServerPtr server = VideoApplication::instance()->server(QString::fromLatin1(uuid));
    return server ? server->id() : -1;
}

int TstDesktopServers::cameraCommands(SimulatorProcess &sim, const QString &camera, const QString &command)
{
    int count = 0;
    for (const QJsonObject &request : sim.requests("/VorlanFacade/camera/" + camera)) {
        if (request.value("query").toObject().value("command").toString() == command)
            ++count;
    }
    return count;
}

QString TstDesktopServers::commandButtons()
{
    QStringList lines;
    for (QQuickItem *button : items("command_cmd-1")) {
        lines << QString("server %1: \"%2\" (%3)")
                         .arg(button->property("serverId").toInt())
                         .arg(button->property("text").toString(), button->property("result").toString());
    }
    lines << QString("north ran it %1 times, south %2 times")
                     .arg(m_north.requests("/VorlanFacade/usercommands/cmd-1").size())
                     .arg(m_south.requests("/VorlanFacade/usercommands/cmd-1").size());
    return lines.join('\n');
}

QStringList TstDesktopServers::journalRows(const char *role) const
{
    return modelRows(item("journalList")->property("model").value<QObject *>(), role);
}

void TstDesktopServers::addEvent(SimulatorProcess &sim, const QString &computer, const QString &category,
                                 const QString &subject, const QString &text)
{
    QVERIFY(sim.control("POST", "journal/event",
                        {{"computer", computer},
                         {"category", category},
                         {"subject", subject},
                         {"text", text},
                         {"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs)}})
                    .isObject());
}

JournalViewController *TstDesktopServers::journalView() const
{
    return qobject_cast<JournalViewController *>(
            m_view->rootContext()->contextProperty("ViewControllerJournal").value<QObject *>());
}

void TstDesktopServers::initTestCase()
{
    // In front of the test log's own handler, which the test run installs.
    g_previousHandler = qInstallMessageHandler(keepWarnings);
    QVERIFY2(m_north.start({"--journal-interval", "0"}), qPrintable(m_north.errorString()));
    QVERIFY2(m_south.startWithInventory(QJsonDocument::fromJson(kSouthInventory).object(), {"--journal-interval", "0"}),
             qPrintable(m_south.errorString()));

    // Both servers open at start. The favourites were stored before they
    // named their server: the bare "cam-4" is the north server's camera.
    // A second realm with a layout of its own, to switch to.
    const QByteArray favourites = WindowFixture::param("Video.Core.DeviceController.Favorits", "bytearray",
                                                       QJsonDocument(QJsonArray{"cam-4"}).toJson().toHex(), false);
    const QByteArray night = "<realm title=\"night\">"
                             + WindowFixture::param("Video.Quor.Live.Layout", "numeric", "3", false) + "</realm>";
    QVERIFY2(m_window.start({WindowFixture::serverRecord(kNorthUuid, "North site", m_north),
                             WindowFixture::serverRecord(kSouthUuid, "South site", m_south)},
                            favourites, night),
             qPrintable(m_window.errorString()));
    m_view = m_window.view();
    m_northId = serverId(kNorthUuid);
    m_southId = serverId(kSouthUuid);
    QVERIFY(m_northId >= 0 && m_southId >= 0 && m_northId != m_southId);
    // Both servers open and list their devices.
    QVERIFY(waitForItem("device_cam-1", m_northId));
    QVERIFY(waitForItem("device_cam-1", m_southId));
}

void TstDesktopServers::cleanupTestCase()
{
    qInstallMessageHandler(g_previousHandler);
}

// A case that failed half-way leaves no fault or held camera to the next.
void TstDesktopServers::cleanup()
{
    for (SimulatorProcess *sim : {&m_north, &m_south}) {
        if (sim->isRunning()) {
            sim->clearFaults();
            sim->control("POST", "telemetry", {{"camera", "cam-2"}});
        }
    }
}

void TstDesktopServers::bothServersListedUnderTheirNames()
{
    click(item("tab0"));
    // Each server's devices under its own name, the same ids on both.
    for (const char *section : {"section_North site · Recording node 1 (node-1)",
                                "section_South site · Recorder South (node-1)",
                                "section_North site · ★ Favourites"})
        QTRY_VERIFY2_WITH_TIMEOUT(item(section), section, kWaitMs);
    for (const char *device : {"device_cam-1", "device_cam-2", "device_mic-1"}) {
        QTRY_COMPARE_WITH_TIMEOUT(items(device, m_northId).size(), 1, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(items(device, m_southId).size(), 1, kWaitMs);
    }
    // The favourite of an older settings file (a bare id) is the north
    // server's camera: the south server has no "cam-4".
    QQuickItem *favourite = item("device_cam-4", m_northId);
    QVERIFY(favourite);
    QVERIFY(favourite->y() < item("device_cam-1", m_northId)->y());
    // The command buttons name their server too.
    QTRY_COMPARE_WITH_TIMEOUT(items("command_cmd-1").size(), 2, kWaitMs);
    QCOMPARE(item("command_cmd-1", m_southId)->property("text").toString(), QString("South site · Open gate"));
    screenshot("servers-devices");
}

// Opening the Archive asks each server for the recording days of each of
// its records once, although both servers hold the same record ids and the
// strips are laid out a moment after they are listed.
void TstDesktopServers::archiveAsksTheDaysOncePerRecordAndServer()
{
    click(item("tab0"));
    for (SimulatorProcess *sim : {&m_north, &m_south})
        QVERIFY(sim->clearRequests());
    const auto days = [](const SimulatorProcess &sim) {
        QStringList records;
        for (const QJsonObject &request : sim.requests("/VorlanFacade/*")) {
            const QString path = request.value("path").toString();
            if (path.endsWith("/RecordingsOnDays"))
                records << path.section('/', -2, -2);
        }
        records.sort();
        return records;
    };
    click(item("tab1"));
    QQuickItem *calendar = waitForItem("archiveCalendar");
    QVERIFY(calendar);
    const int revision = calendar->property("revision").toInt();
    const QStringList north{"rec-cam-1", "rec-cam-2", "rec-cam-3", "rec-cam-4", "rec-mic-1", "rec-mic-2"};
    const QStringList south{"rec-cam-1", "rec-cam-2", "rec-mic-1"};
    // Until both servers have answered for every record.
    QTRY_VERIFY_WITH_TIMEOUT(calendar->property("revision").toInt() >= revision + 2
                                 && days(m_north).size() >= north.size() && days(m_south).size() >= south.size(),
                             kLongWaitMs);
    QCOMPARE(days(m_north), north);
    QCOMPARE(days(m_south), south);
    click(item("tab0"));
}

void TstDesktopServers::favouriteBelongsToItsServer()
{
    QQuickItem *row = item("device_cam-1", m_southId);
    QVERIFY(row);
    click(item("favourite_cam-1", -1, row));
    QTRY_VERIFY_WITH_TIMEOUT(item("section_South site · ★ Favourites"), kWaitMs);
    // Only the south server's camera became a favourite.
    QTRY_COMPARE_WITH_TIMEOUT(item("favourite_cam-1", -1, item("device_cam-1", m_southId))->property("text").toString(),
                              QString("★"), kWaitMs);
    QCOMPARE(item("favourite_cam-1", -1, item("device_cam-1", m_northId))->property("text").toString(), QString("☆"));
    const QString stored = jsonSetting("Video.Core.DeviceController.Favorits");
    QVERIFY2(stored.contains(QString(kSouthUuid) + "/cam-1"), qPrintable(stored));
    QVERIFY2(stored.contains("\"cam-4\""), qPrintable(stored));
}

void TstDesktopServers::tilesAndCameraControlOnTheirOwnServer()
{
    click(item("layout2"));
    doubleClick(item("device_cam-1", m_northId));
    doubleClick(item("device_cam-1", m_southId));
    doubleClick(item("device_cam-2", m_southId));
    QTRY_COMPARE_WITH_TIMEOUT(m_north.state().value("streams").toInt(), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_south.state().value("streams").toInt(), 2, kWaitMs);
    const int servers[] = {m_northId, m_southId, m_southId};
    for (int i = 0; i < 3; ++i) {
        QQuickItem *tile = item(QString("tile%1").arg(i));
        QCOMPARE(tile->property("serverId").toInt(), servers[i]);
        QTRY_COMPARE_WITH_TIMEOUT(tile->property("status").toString(), QString("open"), kWaitMs);
    }
    // The stored tiles name their server by its uuid.
    const QString tiles = jsonSetting("Video.Quor.Live.Tiles");
    QVERIFY2(tiles.contains(kNorthUuid) && tiles.contains(kSouthUuid), qPrintable(tiles));

    // A preset of the south server's "cam-2" goes to that server only.
    m_north.clearRequests();
    m_south.clearRequests();
    click(item("tile2"));
    QQuickItem *preset = waitForItem("preset_2");
    QTRY_VERIFY_WITH_TIMEOUT(preset->isVisible() && preset->property("text").toString() == "Ramp", kWaitMs);
    click(preset);
    QTRY_COMPARE_WITH_TIMEOUT(cameraCommands(m_south, "cam-2", "ChosePreset"), 1, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(item("ptzResult")->property("text").toString().contains("done"), kWaitMs);
    QCOMPARE(cameraCommands(m_north, "cam-2", "ChosePreset"), 0);
    // A move without a parameter sends none.
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, centre(item("ptzLeft")));
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, centre(item("ptzLeft")), 200);
    QTRY_COMPARE_WITH_TIMEOUT(cameraCommands(m_south, "cam-2", "LeftStop"), 1, kWaitMs);
    for (const QJsonObject &request : m_south.requests("/VorlanFacade/camera/cam-2")) {
        if (request.value("query").toObject().value("command").toString() == "Left")
            QCOMPARE(request.value("rawQuery").toString(), QString("command=Left"));
    }
    QCOMPARE(m_north.requests("/VorlanFacade/camera/cam-2").size(), 0);
    screenshot("servers-tiles");
}

void TstDesktopServers::presetRefusedWhileAnotherOperatorHolds()
{
    // An operator of another client steers the south server's "cam-2".
    m_south.control("POST", "telemetry", {{"camera", "cam-2"}, {"holder", "desk 2"}});
    click(item("tile2"));
    click(waitForItem("preset_1"));
    QQuickItem *result = item("ptzResult");
    QTRY_VERIFY_WITH_TIMEOUT(result->property("text").toString().contains("another operator holds this camera"),
                             kWaitMs);
    QVERIFY(result->property("text").toString().startsWith("Preset"));
    QTRY_VERIFY_WITH_TIMEOUT(notifications().join('\n').contains("another operator holds this camera"), kWaitMs);
    screenshot("servers-preset-refused");
    m_south.control("POST", "telemetry", {{"camera", "cam-2"}});

    // The server drops the session and refuses new ones for a while: the
    // refusal belonged to the lost session and leaves the panel at once; it
    // does not come back with the server.
    QSignalSpy lost(VideoApplication::instance(), &VideoApplication::serverError);
    m_south.control("POST", "faults/session", {{"mode", "refuse"}, {"status", 503}});
    m_south.control("POST", "sessions/expire", QJsonObject());
    QTRY_VERIFY_WITH_TIMEOUT(lost.contains(QVariantList{m_southId}), kLongWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(result->property("text").toString(), QString(), kWaitMs);
    QVERIFY(VideoApplication::instance()->server(m_southId)->state() != MediaServer::Active);
    m_south.clearFaults();
    QTRY_COMPARE_WITH_TIMEOUT(VideoApplication::instance()->server(m_southId)->state(), MediaServer::Active,
                              kLongWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(item("tile2")->property("status").toString(), QString("open"), kLongWaitMs);
    QCOMPARE(result->property("text").toString(), QString());
}

void TstDesktopServers::commandResultsBelongToTheirServer()
{
    // The south server refuses the command that the north server runs.
    m_south.control("POST", "faults/path", {{"path", "/VorlanFacade/usercommands/cmd-1"}, {"status", 503},
                                            {"error", "gate controller offline"}});
    // Found anew each time: a rebuilt list makes new buttons.
    auto north = [this](const char *name) { return item("command_cmd-1", m_northId)->property(name).toString(); };
    auto south = [this](const char *name) { return item("command_cmd-1", m_southId)->property(name).toString(); };
    QVERIFY(item("command_cmd-1", m_northId) && item("command_cmd-1", m_southId));
    click(item("command_cmd-1", m_northId));
    QTRY_COMPARE_WITH_TIMEOUT(north("result"), QString("ok"), kWaitMs);
    QCOMPARE(m_north.requests("/VorlanFacade/usercommands/cmd-1").size(), 1);
    // The other server's button shows nothing before it is pressed.
    QVERIFY2(south("result").isEmpty(), qPrintable(commandButtons()));
    QCOMPARE(south("text"), QString("South site · Open gate"));

    click(item("command_cmd-1", m_southId));
    QTRY_COMPARE_WITH_TIMEOUT(south("result"), QString("failed"), kWaitMs);
    QCOMPARE(m_south.requests("/VorlanFacade/usercommands/cmd-1").size(), 1);
    QVERIFY2(north("result") == "ok", qPrintable(commandButtons()));
    QVERIFY(north("text").startsWith("✓"));
    QVERIFY(south("text").startsWith("✗"));
    // The refusal names the command and its server, not the command's id,
    // and gives the server's reason.
    QTRY_VERIFY_WITH_TIMEOUT(notifications().join('\n').contains(
                                 "\"Open gate\" of the server \"South site\" failed: gate controller offline"),
                             kWaitMs);
    QVERIFY(!notifications().join('\n').contains("cmd-1"));
    screenshot("servers-commands");
    m_south.clearFaults();
}

void TstDesktopServers::closedTileLogsNoFailure()
{
    // The stop comes after the socket is closed; a server that ended the
    // stream with its socket answers 404, the expected end.
    m_north.control("POST", "faults/path", {{"path", "/VorlanFacade/translation/"}, {"prefix", true},
                                            {"method", "DELETE"}, {"delayMs", 300}});
    m_north.clearRequests();
    forgetWarnings();
    QSignalSpy answers(vorlan::Api::instance(), &core::Api::finished);
    QQuickItem *tile = item("tile0");
    QCOMPARE(tile->property("serverId").toInt(), m_northId);
    click(item("removeButton", -1, tile));
    QTRY_COMPARE_WITH_TIMEOUT(m_north.state().value("streams").toInt(), 0, kWaitMs);
    QList<QJsonObject> stops;
    QTRY_VERIFY_WITH_TIMEOUT(!(stops = m_north.answeredRequests("/VorlanFacade/translation/*")).isEmpty()
                                 && stops.first().contains("status"),
                             kWaitMs);
    QCOMPARE(stops.first().value("method").toString(), QString("DELETE"));
    QCOMPARE(stops.first().value("status").toInt(), 404);
    // The answer has reached the client: the only failed request of the while.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        for (const QList<QVariant> &answer : qAsConst(answers)) {
            if (!answer.at(1).toBool())
                return true;
        }
        return false;
    }(), kWaitMs);
    const QString log = warnings();
    QVERIFY2(log.contains("SOCKET DISCONNECTED"), qPrintable(log));
    QVERIFY2(!log.contains("API request failed"), qPrintable(log));
    m_north.clearFaults();
}

// The journal shows a computer of one server: the other server's events of
// the computer of the same id never enter its list, each event is listed
// once, and the computer chosen stays chosen while the servers open and
// close; while it is gone the page says so and lists none of its events.
void TstDesktopServers::journalKeepsToTheChosenServer()
{
    click(item("tab2"));
    QQuickItem *page = waitForItem("journalPage");
    QQuickItem *box = item("journalComputer");
    auto boxTexts = [page] { return listRows(page, "computers", "text"); };
    const QString northComputer = "North site · Recording node 1 (node-1)";
    QTRY_COMPARE_WITH_TIMEOUT(boxTexts(), (QStringList{northComputer, "North site · Recording node 2 (node-2)",
                                                       "South site · Recorder South (node-1)"}),
                              kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(box->property("displayText").toString(), northComputer, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(journalRows("text").size() >= 50, kWaitMs);

    // The same computer id on both servers; the event of this one comes in
    // the page searched for right after it, and among the new events.
    QSignalSpy polled(journalView(), &JournalViewController::journalEvents);
    addEvent(m_south, "node-1", "1", "mic-1", "EVENT-ONLY-ON-SOUTH");
    addEvent(m_north, "node-1", "1", "cam-1", "EVENT-ON-NORTH");
    click(item("journalSearchButton"));
    auto polledSubject = [&polled](const QString &subject) {
        for (const QList<QVariant> &ids : qAsConst(polled)) {
            if (ids.first().value<QVariant>().toStringList().contains(subject))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(polledSubject("mic-1") && polledSubject("cam-1"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(journalRows("text").size() >= 50, kWaitMs);
    const QStringList texts = journalRows("text");
    QCOMPARE(texts.count("EVENT-ON-NORTH"), 1);
    QCOMPARE(texts.first(), QString("EVENT-ON-NORTH"));
    QVERIFY(!texts.contains("EVENT-ONLY-ON-SOUTH"));
    // Named by its own server's device list: the south server calls its
    // "cam-1" "South gate".
    QCOMPARE(journalRows("subject").first(), QString("Entrance"));
    screenshot("servers-journal");

    // The other server closes and opens again: the choice stays.
    VideoApplication *app = VideoApplication::instance();
    app->closeServer(m_southId);
    QTRY_COMPARE_WITH_TIMEOUT(boxTexts().size(), 2, kWaitMs);
    app->openServer(m_southId);
    QTRY_COMPARE_WITH_TIMEOUT(boxTexts().size(), 3, kLongWaitMs);
    QCOMPARE(box->property("displayText").toString(), northComputer);
    QCOMPARE(journalRows("text").first(), QString("EVENT-ON-NORTH"));

    // Its own server closes: no computer's name above the list, no events.
    app->closeServer(m_northId);
    QTRY_COMPARE_WITH_TIMEOUT(boxTexts(), QStringList{"Recorder South (node-1)"}, kWaitMs);
    QCOMPARE(box->property("displayText").toString(), "Not available: " + northComputer);
    QVERIFY(journalRows("text").isEmpty());
    QVERIFY(item("journalState")->property("text").toString().startsWith("This computer is not listed now"));
    screenshot("servers-journal-gone");

    // Back: its journal is read again.
    app->openServer(m_northId);
    QTRY_COMPARE_WITH_TIMEOUT(box->property("displayText").toString(), northComputer, kLongWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(journalRows("text").contains("EVENT-ON-NORTH"), kWaitMs);
    QVERIFY(!journalRows("text").contains("EVENT-ONLY-ON-SOUTH"));
    // The south server's tiles play again, as the later cases expect.
    for (int i : {1, 2})
        QTRY_COMPARE_WITH_TIMEOUT(item(QString("tile%1").arg(i))->property("status").toString(), QString("open"),
                                  kLongWaitMs);
}

// Once more than one server is open, a warning names its server.
void TstDesktopServers::warningsNameTheirServer()
{
    Configuration::instance()->getParam("Journal.Warning.Categories")->setValueAsVariant(QByteArray("[\"5\"]"));
    addEvent(m_south, "node-1", "5", "cam-2", "SOUTH-WARNING");
    QTRY_VERIFY_WITH_TIMEOUT(notifications().join('\n').contains("South site · Warning · "), kWaitMs);
    QVERIFY(notifications().join('\n').contains("SOUTH-WARNING"));
    screenshot("servers-warning");
    Configuration::instance()->getParam("Journal.Warning.Categories")->setValueAsVariant(QByteArray("[]"));
}

void TstDesktopServers::removedServerDisconnects()
{
    QVERIFY(m_south.state().value("streams").toInt() > 0);
    click(item("tab3"));
    // The button once the page is shown; pressed again should a reload of
    // the list have taken the press away.
    const QString rowName = QString("server_%1").arg(m_southId);
    QQuickItem *yes = nullptr;
    QElapsedTimer clock;
    clock.start();
    while (!yes && clock.elapsed() < kLongWaitMs) {
        QQuickItem *row = item(rowName);
        QQuickItem *remove = row ? item("removeServer", -1, row) : nullptr;
        if (remove && remove->isVisible() && remove->width() > 0)
            click(remove);
        for (int wait = 0; wait < 50 && !(yes = shown("Yes")); ++wait)
            QTest::qWait(100);
    }
    QVERIFY(yes);
    // Let the dialog finish opening before it is answered.
    QTRY_VERIFY_WITH_TIMEOUT(yes->opacity() >= 1.0 && yes->isVisible(), kWaitMs);
    click(yes);

    // Its streams end, its session is no longer renewed (the simulator lets
    // it expire after 10 s), and it leaves the open-server list and the
    // status bar.
    QTRY_COMPARE_WITH_TIMEOUT(m_south.state().value("streams").toInt(), 0, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_south.state().value("sessions").toInt(), 0, kLongWaitMs);
    QVERIFY(!jsonSetting("Common.Servers.Active").contains(kSouthUuid));
    QVERIFY(jsonSetting("Common.Servers.Active").contains(kNorthUuid));
    QTRY_COMPARE_WITH_TIMEOUT(item("statusBar")->property("servers").toList().size(), 1, kWaitMs);
    QCOMPARE(item("statusBar")->property("servers").toList().first().toMap().value("id").toInt(), m_northId);
    // Nothing of it is left in the window.
    QTRY_COMPARE_WITH_TIMEOUT(items("device_cam-1").size(), 1, kWaitMs);
    for (int i = 0; i < 4; ++i)
        QVERIFY(item(QString("tile%1").arg(i))->property("serverId").toInt() != m_southId);
    m_south.clearRequests();
    QTest::qWait(3000);
    QCOMPARE(m_south.requests("/VorlanFacade/*").size(), 0);
    screenshot("servers-removed");
}

void TstDesktopServers::realmSwitchKeepsTheTab()
{
    click(item("tab4"));
    QQuickItem *box = waitForItem("realmBox");
    QVERIFY(box);
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), kWaitMs);
    QCOMPARE(box->property("currentText").toString(), QString("default_realm"));
    // Pick the other realm from the open list.
    click(box);
    QQuickItem *night = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((night = shown("night")) != nullptr, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(night->opacity() >= 1.0, kWaitMs);
    click(night);

    // The shell builds a new window for the realm.
    QTRY_VERIFY_WITH_TIMEOUT(m_view.isNull(), kLongWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT((m_view = findView()) != nullptr, kLongWaitMs);
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QCOMPARE(Configuration::instance()->currentRealm(), QString("night"));
    QQuickItem *tabs = waitForItem("tabs");
    QVERIFY(tabs);
    // The operator stays on the settings, which show the new realm.
    QCOMPARE(tabs->property("currentIndex").toInt(), 4);
    QTRY_COMPARE_WITH_TIMEOUT(item("realmBox")->property("currentText").toString(), QString("night"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(item("realmBox")->isVisible(), kWaitMs);
    screenshot("servers-realm");
    // The realm's own layout is in force on the live page.
    QCOMPARE(item("liveGrid")->property("columns").toInt(), 3);
}

int main(int argc, char **argv)
{
    // Video output needs the OpenGL scene graph (Mesa's software GL here).
    qunsetenv("QT_QUICK_BACKEND");
    qputenv("LANG", "en_US.UTF-8");
    QApplication app(argc, argv);
    TstDesktopServers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopservers.moc"
