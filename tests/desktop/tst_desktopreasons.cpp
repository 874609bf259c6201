// The real main window says why something failed: a tile whose stream the
// server refused shows the server's reason, one whose request the client
// never sent shows the client's own; so do the camera control for a preset
// and the user-command buttons with their notifications.
#include "simulatorprocess.h"
#include "windowfixture.h"

#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

namespace {

constexpr int kWaitMs = 30000;
const char *const kServerUuid = "{7b2d4c1e-8a3f-4e5b-9c6d-0e1f2a3b4c5d}";
const QString kNoDevice = QStringLiteral("no device with that id on this server");
// The client's own words for a request whose path would hold "." or "..".
const QString kNotSent = QStringLiteral("The request was not sent: an id in its path is empty, \".\" or \"..\"");

} // namespace

class TstDesktopReasons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tileShowsWhyItsStreamFailed_data();
    void tileShowsWhyItsStreamFailed();
    void cameraControlShowsWhyACommandFailed_data();
    void cameraControlShowsWhyACommandFailed();
    void userCommandShowsWhyItFailed_data();
    void userCommandShowsWhyItFailed();
    void archiveTileShowsWhyItsStreamFailed();

private:
    QString textOf(const QString &name, QQuickItem *within = nullptr) const;

    SimulatorProcess m_sim;
    WindowFixture m_window;
};

QString TstDesktopReasons::textOf(const QString &name, QQuickItem *within) const
{
    QQuickItem *found = m_window.item(name, within);
    return found ? found->property("text").toString() : QString();
}

void TstDesktopReasons::initTestCase()
{
    auto preset = [](int key, const QString &value) { return QJsonObject{ { "Key", key }, { "Value", value } }; };
    const QJsonObject inventory{
        { "users", QJsonArray{ QJsonObject{ { "user", SimulatorProcess::defaultUser() },
                                            { "password", SimulatorProcess::defaultPassword() } } } },
        { "computers", QJsonArray{ QJsonObject{ { "id", "node-1" }, { "name", "Recorder" } } } },
        { "cameras", QJsonArray{ QJsonObject{ { "id", "cam-1" }, { "computer", "node-1" }, { "name", "Entrance" } },
                                 QJsonObject{ { "id", "cam-2" }, { "computer", "node-1" }, { "name", "Parking" },
                                              { "ptz", true }, { "presets", QJsonArray{ preset(7, "Barrier") } } },
                                 // An id that can't be a path segment: no request for it is ever sent.
                                 QJsonObject{ { "id", ".." }, { "computer", "node-1" }, { "name", "Dots" },
                                              { "ptz", true }, { "presets", QJsonArray{ preset(1, "Gate") } } } } },
        { "userCommands", QJsonArray{ QJsonObject{ { "id", "horn" }, { "computer", "node-1" }, { "name", "Horn" } },
                                      // Never a path segment either; not "..", which names the
                                      // camera: one id, one device.
                                      QJsonObject{ { "id", "." }, { "computer", "node-1" }, { "name", "Siren" } } } }
    };
    QVERIFY2(m_sim.startWithInventory(inventory, { "--journal-interval", "0" }), qPrintable(m_sim.errorString()));

    const QJsonArray tiles{ QJsonObject{ { "id", "cam-1" }, { "uuid", kServerUuid }, { "name", "Entrance" },
                                         { "computer", "node-1" }, { "isPtz", false } },
                            QJsonObject{ { "id", "cam-2" }, { "uuid", kServerUuid }, { "name", "Parking" },
                                         { "computer", "node-1" }, { "isPtz", true } },
                            QJsonObject{ { "id", ".." }, { "uuid", kServerUuid }, { "name", "Dots" },
                                         { "computer", "node-1" }, { "isPtz", true } },
                            QJsonValue() };
    QVERIFY2(m_window.start({ WindowFixture::serverRecord(kServerUuid, "Simulator", m_sim) },
                            WindowFixture::liveGrid(2, tiles)),
             qPrintable(m_window.errorString()));
    QVERIFY(m_window.waitForItem("device_cam-2"));
    QTRY_COMPARE_WITH_TIMEOUT(VideoApplication::instance()->server(kServerUuid)->state(), MediaServer::Active, kWaitMs);
}

void TstDesktopReasons::tileShowsWhyItsStreamFailed_data()
{
    QTest::addColumn<QString>("fault"); // faults/... of the simulator
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("shown");
    // The server refuses every live stream with its reason.
    QTest::newRow("refused by the server")
        << "faults/path"
        << QJsonObject{ { "path", "/VorlanFacade/[^/]+/translation" }, { "regex", true }, { "method", "POST" },
                        { "status", 404 }, { "error", kNoDevice } }
        << "Could not open channel on server: " + kNoDevice;
    // Every media socket is named "..": the client sends no stream request.
    QTest::newRow("never sent by the client")
        << "faults/media" << QJsonObject{ { "socketId", QStringLiteral("..") + QString(34, QChar(0)) }, { "count", 1000 } }
        << "Could not open channel on server: " + kNotSent;
}

// The reason stays on the tile: the channel's closing of its socket after
// the failure does not replace it with "Socket disconnected.".
void TstDesktopReasons::tileShowsWhyItsStreamFailed()
{
    QFETCH(QString, fault);
    QFETCH(QJsonObject, body);
    QFETCH(QString, shown);
    m_window.click(m_window.item("tab0"));
    m_sim.control("POST", fault, body);
    // The tile's socket is closed: it connects again and meets the fault.
    m_sim.control("POST", "media/close", QJsonObject{ { "source", "cam-1" } });
    QQuickItem *tile = m_window.waitForItem("tile0");
    QVERIFY(tile);
    QTRY_COMPARE_WITH_TIMEOUT(textOf("tileStatus", tile), shown, kWaitMs);
    QVERIFY(m_window.screenshot(QString("reasons-tile-") + QString(QTest::currentDataTag()).replace(' ', '-')));
    m_sim.clearFaults();
    QTRY_COMPARE_WITH_TIMEOUT(tile->property("status").toString(), QString("open"), kWaitMs);
}

void TstDesktopReasons::cameraControlShowsWhyACommandFailed_data()
{
    QTest::addColumn<QString>("tile");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QJsonObject>("fault"); // of a path; none when empty
    QTest::addColumn<QString>("shown");
    QTest::newRow("refused by the server")
        << "tile1" << "preset_7"
        << QJsonObject{ { "path", "/VorlanFacade/camera/cam-2" }, { "status", 404 },
                        { "error", "camera cam-2 has no preset with key 7" } }
        << "Preset failed: camera cam-2 has no preset with key 7";
    QTest::newRow("never sent by the client") << "tile2" << "preset_1" << QJsonObject() << "Preset failed: " + kNotSent;
}

void TstDesktopReasons::cameraControlShowsWhyACommandFailed()
{
    QFETCH(QString, tile);
    QFETCH(QString, preset);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, shown);
    if (!fault.isEmpty())
        m_sim.control("POST", "faults/path", fault);
    m_window.click(m_window.item("tab0"));
    m_window.click(m_window.waitForItem(tile));
    QQuickItem *button = m_window.waitForItem(preset);
    QVERIFY(button);
    m_window.click(button);
    QTRY_COMPARE_WITH_TIMEOUT(textOf("ptzResult"), shown, kWaitMs);
    QVERIFY(m_window.screenshot(QString("reasons-ptz-") + QString(QTest::currentDataTag()).replace(' ', '-')));
    m_sim.clearFaults();
}

void TstDesktopReasons::userCommandShowsWhyItFailed_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QJsonObject>("fault"); // of a path; none when empty
    QTest::addColumn<QString>("reason");
    QTest::newRow("refused by the server")
        << "horn" << "Horn"
        << QJsonObject{ { "path", "/VorlanFacade/usercommands/horn" }, { "status", 409 }, { "error", "horn is locked" } }
        << "horn is locked";
    QTest::newRow("never sent by the client") << "." << "Siren" << QJsonObject() << kNotSent;
}

// The button's tip and the notification give the reason of that failure.
void TstDesktopReasons::userCommandShowsWhyItFailed()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, reason);
    if (!fault.isEmpty())
        m_sim.control("POST", "faults/path", fault);
    m_window.click(m_window.item("tab0"));
    QQuickItem *button = m_window.waitForItem("command_" + command);
    QVERIFY(button);
    m_window.click(button);
    QTRY_COMPARE_WITH_TIMEOUT(button->property("result").toString(), QString("failed"), kWaitMs);
    QCOMPARE(button->property("tip").toString(), "Failed: " + reason);
    QVERIFY(button->property("text").toString().startsWith("✗"));
    const QString note = "The command \"" + name + "\" of the server \"Simulator\" failed: " + reason;
    QTRY_VERIFY2_WITH_TIMEOUT(m_window.notifications().contains(note),
                              qPrintable(m_window.notifications().join('\n') + "\nnot: " + note), kWaitMs);
    QVERIFY(m_window.screenshot(QString("reasons-command-") + QString(QTest::currentDataTag()).replace(' ', '-')));
    m_sim.clearFaults();
}

// The server hands out a replay pool whose id can't be a path segment: an
// archive tile says that the client did not send its stream request.
void TstDesktopReasons::archiveTileShowsWhyItsStreamFailed()
{
    m_sim.control("POST", "faults/path",
                  QJsonObject{ { "path", "/VorlanFacade/replay" }, { "method", "POST" }, { "body", "\"..\"" } });
    m_window.click(m_window.item("tab1"));
    QQuickItem *tile = m_window.waitForItem("archiveTile0");
    QVERIFY(tile);
    QTRY_COMPARE_WITH_TIMEOUT(textOf("tileStatus", tile), "Could not open channel on server: " + kNotSent, kWaitMs);
    QVERIFY(m_window.screenshot("reasons-archive-tile"));
    m_sim.clearFaults();
    m_window.click(m_window.item("tab0"));
}

int main(int argc, char **argv)
{
    // Video output needs the OpenGL scene graph (Mesa's software GL here).
    qunsetenv("QT_QUICK_BACKEND");
    qputenv("LANG", "en_US.UTF-8");
    QApplication app(argc, argv);
    TstDesktopReasons test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopreasons.moc"
