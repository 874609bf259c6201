// The journal of the real window while its servers go away and come back,
// each server a simulator of its own that knows the same ids: one refuses
// its sessions for a while, one is stopped and started again, one is closed
// and opened by the operator. What was recorded meanwhile is listed and
// raised as a warning, the page says why the server is not open, and the
// chosen computer's history is read again on its return, also while the
// Servers tab is shown. Runs on the test's X server; each case waits on the
// state it checks and saves a screenshot into the build folder.
#include "quickitems.h"
#include "simulatorprocess.h"
#include "windowfixture.h"

#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QtTest>

#include <algorithm>

namespace {

constexpr int kWaitMs = WindowFixture::waitMs;
constexpr int kLongWaitMs = WindowFixture::longWaitMs;

const char *const kNorthUuid = "{6c2e7f3b-1d58-4a69-8f24-8b3c5d7e9f01}";
const char *const kSouthUuid = "{6c2e7f3b-1d58-4a69-8f24-8b3c5d7e9f02}";

const char kSouthInventory[] = R"({
  "users": [{"user": "admin", "password": "admin-pass"}],
  "computers": [{"id": "node-1", "name": "Recorder South"}],
  "cameras": [{"id": "cam-1", "computer": "node-1", "name": "South gate"}]
})";

const QString kNorthComputer = QStringLiteral("North site · Recording node 2 (node-2)");
const QString kSouthComputer = QStringLiteral("South site · Recorder South (node-1)");

// A history request asks for a month; a polling one for at most a day.
bool isHistory(const QJsonObject &request)
{
    const QDateTime from = QDateTime::fromString(request.value("query").toObject().value("from").toString(),
                                                 Qt::ISODate);
    return from.isValid() && from < QDateTime::currentDateTime().addDays(-2);
}

// A server's text as the window shows it, on one line.
QString oneLine(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
}

QString queryValue(const QJsonObject &request, const char *key)
{
    return request.value("query").toObject().value(QLatin1String(key)).toString();
}

} // namespace

class TstDesktopJournal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sessionRefusedForAWhile();
    void serverStoppedAndStartedAgain();
    void serverClosedAndOpenedByTheOperator();

private:
    QQuickItem *item(const QString &objectName) const { return m_window.item(objectName); }
    QQuickItem *page() const { return item("journalPage"); }
    QStringList rows(const char *role) const;
    // Chooses the computer of the page's box that shows that text.
    bool choose(const QString &text);
    QString serverBar() const;
    MediaServer::State state(const char *uuid) const;
    // The journal requests on that simulator's computer since the mark
    // (a time), with their answers' status.
    static QList<QJsonObject> journalRequests(SimulatorProcess &sim, const QString &computer, double since);
    // Whether the computer's history was asked for and answered since then.
    static bool historyReadSince(SimulatorProcess &sim, const QString &computer, double since);
    static void addEvent(SimulatorProcess &sim, const QString &computer, const QString &text,
                         const QDateTime &time);
    void openJournalOn(const QString &computer);

    SimulatorProcess m_north;
    SimulatorProcess m_south;
    WindowFixture m_window;
};

QStringList TstDesktopJournal::rows(const char *role) const
{
    return modelRows(item("journalList")->property("model").value<QObject *>(), role);
}

bool TstDesktopJournal::choose(const QString &text)
{
    const int index = listRows(page(), "computers", "text").indexOf(text);
    if (index < 0)
        return false;
    return QMetaObject::invokeMethod(item("journalComputer"), "activated", Q_ARG(int, index));
}

QString TstDesktopJournal::serverBar() const
{
    // Read also while the page is hidden.
    return page()->property("serverAway").toBool() ? item("journalServerState")->property("text").toString()
                                                   : QString();
}

MediaServer::State TstDesktopJournal::state(const char *uuid) const
{
    const MediaServerPtr server = VideoApplication::instance()->server(QString::fromLatin1(uuid));
    return server ? server->state() : MediaServer::NoState;
}

QList<QJsonObject> TstDesktopJournal::journalRequests(SimulatorProcess &sim, const QString &computer, double since)
{
    QList<QJsonObject> found;
    for (const QJsonObject &request : sim.answeredRequests("/VorlanFacade/" + computer + "/journal")) {
        if (request.value("time").toDouble() >= since)
            found << request;
    }
    return found;
}

bool TstDesktopJournal::historyReadSince(SimulatorProcess &sim, const QString &computer, double since)
{
    const QList<QJsonObject> requests = journalRequests(sim, computer, since);
    return std::any_of(requests.begin(), requests.end(), isHistory);
}

void TstDesktopJournal::addEvent(SimulatorProcess &sim, const QString &computer, const QString &text,
                                 const QDateTime &time)
{
    QVERIFY(sim.control("POST", "journal/event",
                        {{"computer", computer},
                         {"category", "5"},
                         {"subject", "cam-1"},
                         {"text", text},
                         {"time", time.toString(Qt::ISODateWithMs)}})
                    .isObject());
}

void TstDesktopJournal::openJournalOn(const QString &computer)
{
    m_window.click(item("tab2"));
    QTRY_VERIFY_WITH_TIMEOUT(page()->isVisible(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(listRows(page(), "computers", "text").contains(computer), kLongWaitMs);
    QVERIFY(choose(computer));
    QTRY_COMPARE_WITH_TIMEOUT(item("journalComputer")->property("displayText").toString(), computer, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rows("text").size() >= 50 && !page()->property("loading").toBool(), kWaitMs);
    QCOMPARE(serverBar(), QString());
}

void TstDesktopJournal::initTestCase()
{
    QVERIFY2(m_north.start({"--journal-interval", "0"}), qPrintable(m_north.errorString()));
    QVERIFY2(m_south.startWithInventory(QJsonDocument::fromJson(kSouthInventory).object(), {"--journal-interval", "0"}),
             qPrintable(m_south.errorString()));
    // Warnings ("5") are shown in the window while it is shown.
    const QByteArray warnings = WindowFixture::param("Journal.Warning.Categories", "bytearray",
                                                     QByteArray("[\"5\"]").toHex(), false);
    QVERIFY2(m_window.start({WindowFixture::serverRecord(kNorthUuid, "North site", m_north),
                             WindowFixture::serverRecord(kSouthUuid, "South site", m_south)},
                            warnings),
             qPrintable(m_window.errorString()));
    QTRY_VERIFY_WITH_TIMEOUT(state(kNorthUuid) == MediaServer::Active && state(kSouthUuid) == MediaServer::Active,
                             kLongWaitMs);
}

void TstDesktopJournal::cleanup()
{
    for (SimulatorProcess *sim : {&m_north, &m_south}) {
        if (sim->isRunning())
            sim->clearFaults();
    }
}

// The south server refuses its sessions for a while (the opening answered
// 503, the keep-alive refused) and records a warning meanwhile: once it is
// back, the polling asks from where it had got to, so that the warning is
// listed once and raised; while it is away the page says why.
void TstDesktopJournal::sessionRefusedForAWhile()
{
    openJournalOn(kSouthComputer);

    QVERIFY(m_south.control("POST", "faults/session", {{"mode", "refuse"}, {"status", 503}}).isObject());
    QVERIFY(m_south.control("POST", "faults/keepalive", {{"mode", "status"}, {"status", 503}}).isObject());
    QTRY_VERIFY_WITH_TIMEOUT(state(kSouthUuid) != MediaServer::Active, kWaitMs);
    // The page names the server and its reason, the one the status bar has.
    const MediaServerPtr south = VideoApplication::instance()->server(QString::fromLatin1(kSouthUuid));
    QTRY_VERIFY_WITH_TIMEOUT(serverBar().startsWith("The server South site is not open"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!south->errorString().isEmpty() && serverBar().contains(oneLine(south->errorString())),
                             kWaitMs);
    // Its events of before stay listed.
    QVERIFY(rows("text").size() >= 50);
    // An opening refused, then the warning.
    QTRY_VERIFY_WITH_TIMEOUT(south->errorString().contains("503"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(serverBar().contains(oneLine(south->errorString())), kWaitMs);
    const QDateTime recorded = QDateTime::currentDateTime();
    addEvent(m_south, "node-1", "SOUTH-WARNING-WHILE-AWAY", recorded);
    m_window.screenshot("journal-session-refused");

    const double back = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    QVERIFY(m_south.clearFaults());
    QTRY_COMPARE_WITH_TIMEOUT(state(kSouthUuid), MediaServer::Active, kLongWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_window.notifications().join('\n').contains("SOUTH-WARNING-WHILE-AWAY"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(rows("text").count("SOUTH-WARNING-WHILE-AWAY"), 1, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(serverBar(), QString(), kWaitMs);
    // The history is read again: the rows counted above may still be those
    // listed before the outage, and a polled event may come first.
    QTRY_VERIFY_WITH_TIMEOUT(historyReadSince(m_south, "node-1", back), kWaitMs);

    // The first poll after the return starts where an answered one before
    // had ended, before the warning.
    QStringList endsBefore;
    QJsonObject firstAfter;
    for (const QJsonObject &request : journalRequests(m_south, "node-1", 0)) {
        if (isHistory(request))
            continue;
        if (request.value("time").toDouble() < back) {
            if (request.value("status").toInt() == 200)
                endsBefore << queryValue(request, "to");
        } else if (firstAfter.isEmpty()) {
            firstAfter = request;
        }
    }
    QVERIFY(!firstAfter.isEmpty());
    QVERIFY2(endsBefore.contains(queryValue(firstAfter, "from")),
             qPrintable(queryValue(firstAfter, "from") + " not among " + endsBefore.join(' ')));
    QVERIFY(QDateTime::fromString(queryValue(firstAfter, "from"), Qt::ISODate) < recorded);
    QTRY_VERIFY_WITH_TIMEOUT(rows("text").size() >= 50 && !page()->property("loading").toBool(), kWaitMs);
    QCOMPARE(rows("text").count("SOUTH-WARNING-WHILE-AWAY"), 1);
    m_window.screenshot("journal-session-back");
}

// The north server stops and starts again, with a warning of the time it
// was away, while the operator looks at the Servers tab: the warning is
// raised, and back on the Journal tab the history of the chosen computer
// has been read again from the restarted server, with the warning once.
void TstDesktopJournal::serverStoppedAndStartedAgain()
{
    openJournalOn(kNorthComputer);
    m_window.click(item("tab3"));
    QTRY_VERIFY_WITH_TIMEOUT(item("serversPage")->isVisible(), kWaitMs);

    const int port = m_north.httpPort();
    m_north.stop();
    const QDateTime stopped = QDateTime::currentDateTime();
    QTRY_VERIFY_WITH_TIMEOUT(state(kNorthUuid) != MediaServer::Active, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(serverBar().startsWith("The server North site is not open"), kWaitMs);
    QVERIFY2(m_north.start({"--journal-interval", "0", "--http-port", QString::number(port)}),
             qPrintable(m_north.errorString()));
    // Recorded while the client could not see it.
    addEvent(m_north, "node-2", "NORTH-WARNING-WHILE-AWAY", stopped.addMSecs(500));
    QTRY_COMPARE_WITH_TIMEOUT(state(kNorthUuid), MediaServer::Active, kLongWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_window.notifications().join('\n').contains("NORTH-WARNING-WHILE-AWAY"), kWaitMs);
    m_window.screenshot("journal-restarted-servers-tab");

    m_window.click(item("tab2"));
    QTRY_VERIFY_WITH_TIMEOUT(page()->isVisible(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(historyReadSince(m_north, "node-2", 0), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rows("text").size() >= 50 && !page()->property("loading").toBool(), kWaitMs);
    QCOMPARE(rows("text").count("NORTH-WARNING-WHILE-AWAY"), 1);
    QCOMPARE(serverBar(), QString());
    m_window.screenshot("journal-restarted");
}

// The operator closes the north server and opens it again on the Servers
// tab, and a warning is recorded meanwhile: back on the Journal tab the
// chosen computer's history is listed again, not just the new event.
void TstDesktopJournal::serverClosedAndOpenedByTheOperator()
{
    openJournalOn(kNorthComputer);
    m_window.click(item("tab3"));
    QTRY_VERIFY_WITH_TIMEOUT(item("serversPage")->isVisible(), kWaitMs);

    const MediaServerPtr north = VideoApplication::instance()->server(QString::fromLatin1(kNorthUuid));
    VideoApplication::instance()->closeServer(north->id());
    QTRY_COMPARE_WITH_TIMEOUT(state(kNorthUuid), MediaServer::Inactive, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(serverBar().startsWith("The server North site is closed."), kWaitMs);
    addEvent(m_north, "node-2", "NORTH-WARNING-WHILE-CLOSED", QDateTime::currentDateTime());
    const double opened = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    VideoApplication::instance()->openServer(north->id());
    QTRY_COMPARE_WITH_TIMEOUT(state(kNorthUuid), MediaServer::Active, kLongWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_window.notifications().join('\n').contains("NORTH-WARNING-WHILE-CLOSED"), kWaitMs);
    // A new event after the opening is polled into the hidden page.
    addEvent(m_north, "node-2", "NORTH-WARNING-AFTER-OPENING", QDateTime::currentDateTime());
    QTRY_VERIFY_WITH_TIMEOUT(m_window.notifications().join('\n').contains("NORTH-WARNING-AFTER-OPENING"),
                             kWaitMs);

    m_window.click(item("tab2"));
    QTRY_VERIFY_WITH_TIMEOUT(page()->isVisible(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(rows("text").size() >= 50 && !page()->property("loading").toBool(), kWaitMs);
    const QStringList texts = rows("text");
    QCOMPARE(texts.count("NORTH-WARNING-WHILE-CLOSED"), 1);
    QCOMPARE(texts.count("NORTH-WARNING-AFTER-OPENING"), 1);
    QVERIFY(historyReadSince(m_north, "node-2", opened));
    QVERIFY(item("journalState")->property("text").toString().isEmpty());
    m_window.screenshot("journal-reopened");
}

int main(int argc, char **argv)
{
    // Video output needs the OpenGL scene graph (Mesa's software GL here).
    qunsetenv("QT_QUICK_BACKEND");
    qputenv("LANG", "en_US.UTF-8");
    QApplication app(argc, argv);
    TstDesktopJournal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopjournal.moc"
