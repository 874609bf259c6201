// The real main window against a server whose every text holds markup: the
// names of its computer, cameras, microphone, presets, traces and user
// command, a journal event and the reason phrase of a refusal. Each is shown
// as it is, on one line, without the bidirectional controls that would
// reorder it and the text around it; no picture named in them is fetched or read (not
// even the standard input, left an idle pipe here); the program keeps
// running with its memory bounded. A name that holds the places of a message
// ("%1") stays as it is in the message, and a device list the server spoils
// leaves the server shown as failed, with the reason. Each page is saved as
// desktop-hostile-*.png.
#include "quickitems.h"
#include "simulatorprocess.h"
#include "windowfixture.h"

#include "core/common/biditext.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

constexpr int kWaitMs = 30000;
const char *const kServerUuid = "{3c1e9a2b-5d4f-4e6a-8b7c-9d0e1f2a3b4c}";
const QString kMarker = QStringLiteral("<b>markup</b>");
// A right-to-left override left open, and the marks: each reorders a name
// and the text after it.
const QString kBidiControls = QString(QChar(0x202e)) + QChar(0x200f) + QChar(0x200e) + QChar(0x061c);
// Shown as "Simulator" and read as such, when its marks are dropped; kept,
// they move the title after the text that follows it (an error in the status
// bar).
const QString kServerTitle = QString(QChar(0x200f)) + "Simulator" + QChar(0x200f);
// Names that their marks alone would show reordered, and the text after
// them: "evil txt.exe", "Cam 30 20 10", a section header "Recorder (comp-1)
// north".
const QString kExe = QString(QChar(0x200f)) + "txt.exe" + QChar(0x200f) + " evil";
const QString kNumbers = QString("Cam ") + QChar(0x061c) + "10 20 30";
const QString kLeftToRight = QString(QChar(0x200e)) + "Exit" + QChar(0x200e) + " 2";
const QString kNorthRecorder = QString(QChar(0x200f)) + "north" + QChar(0x200f) + " Recorder";
// A name with the places of a message template in it.
const QString kCommand = QStringLiteral("%1 cmd %2 %L1");

// Markup a server could put into any of its texts: pictures (a missing local
// file, which a control's own label lays out without a QML context and
// crashes on; the standard input, which would be read at once on the GUI
// thread; a huge remote one), styling, a link, a line break and the
// bidirectional controls, which would reverse what follows.
QString hostile(const QString &name, quint16 probePort)
{
    return QStringLiteral("<img src=\"file:///tmp/nonexistent.png\"><img src=\"file:///dev/stdin\">"
                          "<img src=\"http://127.0.0.1:%1/bomb.png\" width=16000 height=16000>%2"
                          "<font size=7 color=red>%3</font><a href=\"http://127.0.0.1:%1/\">link</a>\nnext line%4")
        .arg(QString::number(probePort), kMarker, name, kBidiControls);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

class TstDesktopHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPageShowsServerTextPlainly_data();
    void everyPageShowsServerTextPlainly();
    void warningIsShownPlainly();
    void marksKeepNamesInPlace();
    void refusalReasonIsShownPlainly();
    void refusedCommandKeepsItsName();
    void failedDeviceListIsShown();
    void nothingWasFetched();

private:
    void checkTexts(const QString &where, bool someExpected);

    int m_stdin[2] = { -1, -1 };
    QTcpServer m_probe;
    int m_connections = 0;
    QTemporaryDir m_dir;
    SimulatorProcess m_sim;
    WindowFixture m_window;
};

void TstDesktopHostile::initTestCase()
{
    // The standard input is an idle pipe: reading it would block for good.
    QVERIFY(pipe(m_stdin) == 0);
    QVERIFY(dup2(m_stdin[0], STDIN_FILENO) == STDIN_FILENO);
    QVERIFY(m_probe.listen(QHostAddress::LocalHost));
    connect(&m_probe, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_probe.nextPendingConnection()) {
            ++m_connections;
            socket->close();
            socket->deleteLater();
        }
    });
    const quint16 port = m_probe.serverPort();
    auto entry = [](const QString &key, const QString &value) { return QJsonObject{ { "Key", 1 }, { key, value } }; };
    const QJsonObject inventory{
        { "users", QJsonArray{ QJsonObject{ { "user", SimulatorProcess::defaultUser() },
                                            { "password", SimulatorProcess::defaultPassword() } } } },
        { "computers", QJsonArray{ QJsonObject{ { "id", "node-1" }, { "name", hostile("Recorder North", port) } },
                                   QJsonObject{ { "id", "comp-1" }, { "name", kNorthRecorder } } } },
        { "cameras", QJsonArray{ QJsonObject{ { "id", "cam-1" }, { "computer", "node-1" }, { "name", hostile("Entrance", port) } },
                                 QJsonObject{ { "id", "cam-2" }, { "computer", "node-1" }, { "name", hostile("Parking", port) },
                                              { "ptz", true },
                                              { "presets", QJsonArray{ entry("Value", hostile("Gate", port)) } },
                                              { "traces", QJsonArray{ entry("Value", hostile("Perimeter", port)) } } },
                                 QJsonObject{ { "id", "cam-3" }, { "computer", "comp-1" }, { "name", kExe } },
                                 QJsonObject{ { "id", "cam-4" }, { "computer", "comp-1" }, { "name", kNumbers } },
                                 QJsonObject{ { "id", "cam-5" }, { "computer", "comp-1" }, { "name", kLeftToRight } } } },
        { "microphones", QJsonArray{ QJsonObject{ { "id", "mic-1" }, { "computer", "node-1" }, { "name", hostile("Lobby", port) } } } },
        { "userCommands", QJsonArray{ QJsonObject{ { "id", "cmd-1" }, { "computer", "node-1" }, { "name", hostile(kCommand, port) } } } }
    };
    QVERIFY(m_dir.isValid());
    QFile file(m_dir.filePath("inventory.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(inventory).toJson());
    file.close();
    QVERIFY2(m_sim.start({ "--inventory", file.fileName(), "--journal-interval", "0" }), qPrintable(m_sim.errorString()));
    QVERIFY(m_sim.control("POST", "journal/event", { { "computer", "node-1" }, { "category", "1" },
                                                     { "text", hostile("Door opened", port) }, { "subject", "cam-1" } })
                .isObject());

    // Both cameras in the live grid at start, as a stored layout would have them.
    const QJsonArray tiles{ QJsonObject{ { "id", "cam-1" }, { "uuid", kServerUuid }, { "name", hostile("Entrance", port) },
                                         { "computer", "node-1" }, { "isPtz", false } },
                            QJsonObject{ { "id", "cam-2" }, { "uuid", kServerUuid }, { "name", hostile("Parking", port) },
                                         { "computer", "node-1" }, { "isPtz", true } },
                            QJsonObject{ { "id", "cam-3" }, { "uuid", kServerUuid }, { "name", kExe },
                                         { "computer", "comp-1" }, { "isPtz", false } },
                            QJsonValue() };
    QVERIFY2(m_window.start({ WindowFixture::serverRecord(kServerUuid, kServerTitle, m_sim) },
                            WindowFixture::liveGrid(2, tiles)),
             qPrintable(m_window.errorString()));
    QVERIFY(m_window.waitForItem("device_cam-2"));
}

// Every text on the screen that holds a server's markup lays it out as plain
// text, and a name's line break reads as a blank, but where a text is
// wrapped on purpose.
void TstDesktopHostile::checkTexts(const QString &where, bool someExpected)
{
    QQuickItem *root = m_window.view()->contentItem();
    if (someExpected)
        QTRY_VERIFY2_WITH_TIMEOUT(!textItems(root, kMarker).isEmpty(), qPrintable(where + ": no server text shown"), kWaitMs);
    for (QQuickItem *text : textItems(root, kMarker)) {
        QVERIFY2(text->property("textFormat").toInt() == Qt::PlainText, qPrintable(where + ": " + itemPath(text)));
        if (text->objectName() != "notificationText" && text->objectName() != "tileStatus")
            QVERIFY2(!text->property("text").toString().contains('\n'), qPrintable(where + ": " + itemPath(text)));
        const QString shown = text->property("text").toString();
        QVERIFY2(shown == BidiText::withoutControls(shown), qPrintable(where + ": " + itemPath(text)));
    }
}

void TstDesktopHostile::everyPageShowsServerTextPlainly_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("shown"); // an item that shows the server's texts
    QTest::addColumn<QString>("opened"); // a list to open on the page, if any
    QTest::newRow("live") << 0 << "preset_1" << QString();
    QTest::newRow("archive") << 1 << "timeline_rec-cam-1" << QString();
    QTest::newRow("journal") << 2 << "journalList" << "journalComputer";
    QTest::newRow("servers") << 3 << "serverList" << QString();
    QTest::newRow("settings") << 4 << "realmBox" << "realmBox";
}

void TstDesktopHostile::everyPageShowsServerTextPlainly()
{
    QFETCH(int, tab);
    QFETCH(QString, shown);
    QFETCH(QString, opened);
    m_window.click(m_window.item(QString("tab%1").arg(tab)));
    if (tab == 0)
        m_window.click(m_window.waitForItem("tile1")); // the PTZ camera: its presets and traces
    QVERIFY2(m_window.waitForItem(shown), qPrintable(shown));
    if (!opened.isEmpty())
        m_window.click(m_window.item(opened));
    QTest::qWait(500);
    checkTexts(QTest::currentDataTag(), tab != 4);
    QVERIFY(m_window.screenshot(QString("hostile-") + QTest::currentDataTag()));
    QTest::keyClick(m_window.view(), Qt::Key_Escape);
}

void TstDesktopHostile::warningIsShownPlainly()
{
    m_window.click(m_window.item("tab4"));
    QQuickItem *warning = m_window.waitForItem("warning_5");
    QVERIFY(warning);
    if (!warning->property("checked").toBool())
        m_window.click(warning);
    QTRY_VERIFY_WITH_TIMEOUT(warning->property("checked").toBool(), kWaitMs);
    m_window.click(m_window.item("tab0"));
    QVERIFY(m_sim.control("POST", "journal/event", { { "computer", "node-1" }, { "category", "5" },
                                                     { "text", hostile("Smoke in hall B", m_probe.serverPort()) },
                                                     { "subject", "cam-1" } })
                .isObject());
    QTRY_VERIFY_WITH_TIMEOUT(m_window.item("notificationText")
                                 && m_window.item("notificationText")->property("text").toString().contains("Smoke in hall B"),
                             kWaitMs);
    checkTexts("notification", true);
    QVERIFY(m_window.screenshot("hostile-warning"));
}

// What the live page shows of the names with marks: the list row, the section
// header of their computer, the tile, and the server's title in the status
// bar, each as the server wrote it, without its marks.
void TstDesktopHostile::marksKeepNamesInPlace()
{
    m_window.click(m_window.item("tab0"));
    // The texts inside an item that hold `part`, each once (a row's name is
    // on its drag label too).
    auto shown = [this](const QString &itemName, const QString &part) {
        QStringList texts;
        if (QQuickItem *item = m_window.item(itemName)) {
            for (QQuickItem *text : textItems(item, part))
                texts << text->property("text").toString();
        }
        texts.removeDuplicates();
        return texts;
    };
    QTRY_COMPARE_WITH_TIMEOUT(shown("device_cam-3", "txt.exe"), QStringList{ "txt.exe evil" }, kWaitMs);
    QCOMPARE(shown("device_cam-4", "Cam"), QStringList{ "Cam 10 20 30" });
    QCOMPARE(shown("device_cam-5", "Exit"), QStringList{ "Exit 2" });
    QCOMPARE(shown("section_north Recorder (comp-1)", "north"), QStringList{ "north Recorder (comp-1)" });
    QTRY_COMPARE_WITH_TIMEOUT(shown("tile2", "txt.exe"), QStringList{ "txt.exe evil" }, kWaitMs);
    const int serverId = VideoApplication::instance()->server(kServerUuid)->id();
    QTRY_COMPARE_WITH_TIMEOUT(shown(QString("serverStatus_%1").arg(serverId), "Simulator"), QStringList{ "Simulator" },
                              kWaitMs);
    QVERIFY(m_window.screenshot("hostile-marks"));
}

void TstDesktopHostile::refusalReasonIsShownPlainly()
{
    // The session ends and every new one is refused with the server's own words.
    m_sim.control("POST", "faults/session", { { "mode", "refuse" }, { "status", 503 },
                                              { "reason", QString(kMarker + "<img src=\"http://127.0.0.1:%1/r.png\"> busy")
                                                              .arg(m_probe.serverPort()) } });
    m_sim.control("POST", "sessions/expire", QJsonObject());
    m_window.click(m_window.item("tab3"));
    QQuickItem *list = m_window.waitForItem("serverList");
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        QQuickItem *state = m_window.item("serverState", list);
        return state && state->property("text").toString().contains(kMarker);
    }(), kWaitMs);
    checkTexts("refused server", true);
    QVERIFY(m_window.screenshot("hostile-refused"));
    m_window.click(m_window.item("tab0"));
    QTest::qWait(500);
    checkTexts("tiles of the refused server", true);
    m_sim.clearFaults();
}

// The refusal names the command as the server named it, and gives the
// server's reason, places and all.
void TstDesktopHostile::refusedCommandKeepsItsName()
{
    QVERIFY(m_window.waitForItem("statusBar"));
    QTRY_COMPARE_WITH_TIMEOUT(VideoApplication::instance()->server(kServerUuid)->state(), MediaServer::Active, kWaitMs);
    m_sim.control("POST", "faults/path", { { "path", "/VorlanFacade/usercommands/cmd-1" }, { "status", 503 },
                                           { "error", "%2 gate offline" } });
    m_window.click(m_window.item("tab0"));
    // Pressed again should a reload of the list (the server has just opened
    // again) have taken the press away.
    const QString path = QStringLiteral("/VorlanFacade/usercommands/cmd-1");
    QElapsedTimer clock;
    clock.start();
    while (m_sim.requests(path).isEmpty() && clock.elapsed() < kWaitMs) {
        QQuickItem *command = m_window.item("command_cmd-1");
        if (command && command->isVisible() && command->width() > 0)
            m_window.click(command);
        QTest::qWait(500);
    }
    QVERIFY(!m_sim.requests(path).isEmpty());
    const QString name = BidiText::withoutControls(hostile(kCommand, m_probe.serverPort()).replace('\n', ' '));
    const QString refusal = "The command \"" + name + "\" of the server \"Simulator\" failed: %2 gate offline";
    QStringList shown;
    QTRY_VERIFY2_WITH_TIMEOUT([&] {
        shown.clear();
        for (QQuickItem *text : textItems(m_window.view()->contentItem(), kMarker)) {
            if (text->objectName() == "notificationText")
                shown << text->property("text").toString();
        }
        return shown.contains(refusal);
    }(), qPrintable(shown.join('\n') + "\nnot: " + refusal), kWaitMs);
    QVERIFY(m_window.screenshot("hostile-command-refused"));
    m_sim.clearFaults();
}

// A device list too large to take: the session is up, but the server shows
// as failed, with the reason, in its row, in the status bar and in place of
// the device list, until it opens again.
void TstDesktopHostile::failedDeviceListIsShown()
{
    const MediaServerPtr server = VideoApplication::instance()->server(kServerUuid);
    QVERIFY(server);
    QTRY_COMPARE_WITH_TIMEOUT(server->state(), MediaServer::Active, kWaitMs);
    QObject *connection = m_window.view()->rootContext()->contextProperty("ViewControllerConnection").value<QObject *>();
    QVERIFY(connection);
    m_sim.control("POST", "faults/path", { { "path", "/VorlanFacade/devices" },
                                           { "body", QString(4 * 1024 * 1024 + 512, QLatin1Char(' ')) + "[]" } });
    QMetaObject::invokeMethod(connection, "closeServer", Q_ARG(int, server->id()));
    QTRY_COMPARE_WITH_TIMEOUT(server->state(), MediaServer::Inactive, kWaitMs);
    QMetaObject::invokeMethod(connection, "openServer", Q_ARG(int, server->id()));
    QTRY_VERIFY_WITH_TIMEOUT(server->initFailed(), kWaitMs);

    const QString reason = QStringLiteral("The device list could not be read: the reply was larger than 4194304 bytes");
    m_window.click(m_window.item("tab0"));
    QQuickItem *empty = m_window.waitForItem("deviceListEmpty");
    QVERIFY(empty);
    QTRY_COMPARE_WITH_TIMEOUT(empty->property("text").toString(), "The server \"Simulator\" failed: " + reason, kWaitMs);
    QVERIFY(empty->isVisible());
    // Found anew each time: a reloaded list makes new items.
    auto textOf = [this](const QString &name, QQuickItem *within = nullptr) {
        QQuickItem *found = m_window.item(name, within);
        return found ? found->property("text").toString() : QString();
    };
    const QString status = QString("serverStatus_%1").arg(server->id());
    QTRY_COMPARE_WITH_TIMEOUT(textOf(status), "Simulator — " + reason, kWaitMs);
    QVERIFY(m_window.screenshot("hostile-device-list-failed"));
    m_window.click(m_window.item("tab3"));
    QQuickItem *list = m_window.waitForItem("serverList");
    QVERIFY(list);
    QTRY_COMPARE_WITH_TIMEOUT(textOf("serverState", list), "error — " + reason, kWaitMs);
    QVERIFY(m_window.screenshot("hostile-device-list-failed-row"));

    // Opened again with a list it can read: an open server again.
    m_sim.clearFaults();
    QMetaObject::invokeMethod(connection, "closeServer", Q_ARG(int, server->id()));
    QMetaObject::invokeMethod(connection, "openServer", Q_ARG(int, server->id()));
    QTRY_COMPARE_WITH_TIMEOUT(textOf("serverState", list), QString("open"), kWaitMs);
    QCOMPARE(textOf(status), QString("Simulator"));
    m_window.click(m_window.item("tab0"));
    QVERIFY(m_window.waitForItem("device_cam-2"));
}

void TstDesktopHostile::nothingWasFetched()
{
    QTest::qWait(500);
    QCOMPARE(m_connections, 0);
    // A picture of 16000 by 16000 pixels alone would take a gigabyte.
    const qint64 resident = residentBytes();
    QVERIFY2(resident > 0 && resident < 1024LL * 1024 * 1024, qPrintable(QString::number(resident)));
}

int main(int argc, char **argv)
{
    // Video output needs the OpenGL scene graph (Mesa's software GL here).
    qunsetenv("QT_QUICK_BACKEND");
    qputenv("LANG", "en_US.UTF-8");
    QApplication app(argc, argv);
    TstDesktopHostile test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktophostile.moc"
