// The device view against two simulated servers: lists, sections, filters,
// a device id both servers know, camera control, hold and release, and the
// rebuild when a server closes.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/devicecontroller.h"
#include "video/core/videoapplication.h"
#include "video/view/devicetypeviewcontroller.h"
#include "video/view/deviceviewcontroller.h"
#include "video/view/favoritesviewcontroller.h"

#include "core/common/configuration.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

using namespace ServerFixture;

namespace {

// The second server: its own computer, a camera id the first server also
// has, and a camera and a command on a computer it does not list.
const char secondInventory[] = R"({
  "users": [{"user": "admin", "password": "admin-pass"}],
  "computers": [{"id": "node-9", "name": "Remote node"}],
  "cameras": [{"id": "cam-1", "computer": "node-9", "name": "Remote gate"},
              {"id": "cam-x", "computer": "ghost", "name": "Orphan"}],
  "microphones": [],
  "userCommands": [{"id": "cmd-9", "computer": "ghost", "name": "Ring bell"}]
})";

QStringList ids(const QVariantList &entries)
{
    QStringList list;
    for (const QVariant &entry : entries)
        list.append(entry.toMap().value(QStringLiteral("id")).toString());
    return list;
}

QVariantMap entryOf(const QVariantList &entries, const QString &id)
{
    for (const QVariant &entry : entries) {
        if (entry.toMap().value(QStringLiteral("id")).toString() == id)
            return entry.toMap();
    }
    return QVariantMap();
}

} // namespace

class TestDeviceView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void defaultListHoldsCamerasThenMicrophones();
    void everyKindInListOrder();
    void nameFilterIgnoresCase_data();
    void nameFilterIgnoresCase();
    void entryKeysAndSections();
    void ignoredSectionsAreDevices();
    void idKnownToTwoServers();
    void singleEntries();
    void commandsWithTheirComputer();
    void directionsBecomeCommandWords_data();
    void directionsBecomeCommandWords();
    void holdAndRelease();
    void operationsOnOneServer();
    void conflictMeansAnotherOperatorHolds();
    void favouritesOfOneServer();
    void overlongIdIsNoFavouriteOfAServer();
    void userCommandRelayedOnce();
    void closedServerLeavesTheLists();

private:
    QStringList sentCameraCommands(const QString &camera) const;

    SimulatorProcess *m_first = nullptr;
    SimulatorProcess *m_second = nullptr;
    QTemporaryFile m_inventory;
    DeviceViewController *m_view = nullptr;
    int m_firstId = -1;
    int m_secondId = -1;
};

void TestDeviceView::initTestCase()
{
    loadSettings(QStringLiteral("tst_deviceview"));
    QVERIFY(m_inventory.open());
    m_inventory.write(secondInventory);
    m_inventory.flush();
    m_first = new SimulatorProcess(this);
    m_second = new SimulatorProcess(this);
    QVERIFY2(m_first->start({"--journal-interval", "0"}), qPrintable(m_first->errorString()));
    QVERIFY2(m_second->start({"--journal-interval", "0", "--inventory", m_inventory.fileName()}),
             qPrintable(m_second->errorString()));

    // Made before the servers exist: it learns of them as the shell's would.
    m_view = new DeviceViewController;
    m_view->init();
    QSignalSpy updated(m_view, &DeviceViewController::updated);
    m_firstId = openSimServer(*m_first);
    m_secondId = openSimServer(*m_second);
    QVERIFY(m_firstId >= 0 && m_secondId >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(updated.count() >= 2, 10000);
    QCOMPARE(updated.last().first().toInt(), m_secondId);
}

void TestDeviceView::cleanupTestCase()
{
    delete m_view;
    closeAndRemoveAll();
}

QStringList TestDeviceView::sentCameraCommands(const QString &camera) const
{
    QStringList words;
    const QList<QJsonObject> requests = m_first->requests(QStringLiteral("/VorlanFacade/camera/") + camera);
    for (const QJsonObject &request : requests)
        words.append(request.value("rawQuery").toString());
    return words;
}

void TestDeviceView::defaultListHoldsCamerasThenMicrophones()
{
    const QStringList expected{"cam-1", "cam-1", "cam-2", "cam-3", "cam-4", "cam-x", "mic-1", "mic-2"};
    QCOMPARE(ids(m_view->devices()), expected);
    QCOMPARE(ids(m_view->devices(QString(), 0)), expected);
}

void TestDeviceView::everyKindInListOrder()
{
    QCOMPARE(ids(m_view->devices(QString(), 15)),
             QStringList({"cam-1", "cam-1", "cam-2", "cam-3", "cam-4", "cam-x", "mic-1", "mic-2", "node-1",
                          "node-2", "node-9", "cmd-1", "cmd-2", "cmd-9"}));
    QCOMPARE(ids(m_view->devices(QString(), DeviceTypeViewController::ViewComputer)),
             QStringList({"node-1", "node-2", "node-9"}));
    QCOMPARE(ids(m_view->devices(QString(), DeviceTypeViewController::ViewUserCommand
                                                   | DeviceTypeViewController::ViewMicrophone)),
             QStringList({"mic-1", "mic-2", "cmd-1", "cmd-2", "cmd-9"}));
}

void TestDeviceView::nameFilterIgnoresCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("view");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("capitals, cameras") << "REMOTE" << 1 << QStringList{"cam-1"};
    QTest::newRow("capitals, cameras and microphones") << "ENTRANCE" << 0 << QStringList{"cam-1", "mic-1"};
    QTest::newRow("mixed case, cameras") << "wAREh" << 1 << QStringList{"cam-3"};
    QTest::newRow("part of a word, all kinds") << "gate" << 15 << QStringList{"cam-1", "cmd-1"};
}

void TestDeviceView::nameFilterIgnoresCase()
{
    QFETCH(QString, name);
    QFETCH(int, view);
    QFETCH(QStringList, expected);
    QCOMPARE(ids(m_view->devices(name, view)), expected);
}

void TestDeviceView::entryKeysAndSections()
{
    const QVariantList all = m_view->devices(QString(), 15);
    const QVariantMap ptz = entryOf(all, "cam-2");
    QCOMPARE(ptz.value("serverId").toInt(), m_firstId);
    QCOMPARE(ptz.value("type").toString(), QStringLiteral("camera"));
    QCOMPARE(ptz.value("name").toString(), QStringLiteral("Parking"));
    QCOMPARE(ptz.value("computer").toString(), QStringLiteral("node-1"));
    QCOMPARE(ptz.value("srcType").toString(), QStringLiteral("live"));
    QCOMPARE(ptz.value("checked").toBool(), false);
    QCOMPARE(ptz.value("isActive").toBool(), false);
    QCOMPARE(ptz.value("isPtz").toBool(), true);
    QCOMPARE(ptz.value("sectionTitle").toString(), QStringLiteral("node-1"));
    QCOMPARE(ptz.value("fav").toString(), QStringLiteral("node-1"));
    const QVariantList presets = ptz.value("presets").toList();
    QCOMPARE(presets.size(), 2);
    QCOMPARE(presets.at(1).toMap().value("key").toInt(), 2);
    QCOMPARE(presets.at(1).toMap().value("value").toString(), QStringLiteral("Barrier"));
    QCOMPARE(ptz.value("traces").toList().first().toMap().value("value").toString(), QStringLiteral("Perimeter"));

    const QVariantMap fixed = entryOf(all, "cam-3");
    QVERIFY(!fixed.contains("presets"));
    QVERIFY(!fixed.contains("traces"));

    // A computer is its own section; a camera on an unlisted computer has none.
    QCOMPARE(entryOf(all, "node-2").value("sectionTitle").toString(), QStringLiteral("node-2"));
    const QVariantMap orphan = entryOf(all, "cam-x");
    QVERIFY(!orphan.contains("sectionTitle"));
    QCOMPARE(orphan.value("fav").toString(), QString());
    QCOMPARE(entryOf(all, "cmd-1").value("type").toString(), QStringLiteral("user_command"));
    QCOMPARE(entryOf(all, "mic-2").value("type").toString(), QStringLiteral("microphone"));
    QCOMPARE(entryOf(all, "node-9").value("type").toString(), QStringLiteral("computer"));
}

void TestDeviceView::ignoredSectionsAreDevices()
{
    QSignalSpy updated(m_view, &DeviceViewController::updated);
    m_view->ignoreSections(true);
    const QVariantList all = m_view->devices(QString(), 15);
    QCOMPARE(all.size(), 14);
    for (const QVariant &entry : all) {
        QCOMPARE(entry.toMap().value("sectionTitle").toString(), QStringLiteral("Devices"));
        QCOMPARE(entry.toMap().value("fav").toString(), QStringLiteral("Devices"));
    }
    m_view->ignoreSections(false);
    QVERIFY(!entryOf(m_view->devices(), "cam-x").contains("sectionTitle"));
    QCOMPARE(updated.count(), 0);
}

void TestDeviceView::idKnownToTwoServers()
{
    // Each server's camera has its own entry, the first server's first; the
    // single lookup without a server gives the first's.
    const QVariantList cameras = m_view->devices(QString(), 1);
    QCOMPARE(ids(cameras).mid(0, 2), QStringList({"cam-1", "cam-1"}));
    QCOMPARE(cameras.at(0).toMap().value("serverId").toInt(), m_firstId);
    QCOMPARE(cameras.at(0).toMap().value("name").toString(), QStringLiteral("Entrance"));
    QCOMPARE(cameras.at(1).toMap().value("serverId").toInt(), m_secondId);
    QCOMPARE(cameras.at(1).toMap().value("name").toString(), QStringLiteral("Remote gate"));
    QCOMPARE(cameras.at(1).toMap().value("sectionTitle").toString(), QStringLiteral("node-9"));
    const QVariantMap first = m_view->device("cam-1").toMap();
    QCOMPARE(first.value("serverId").toInt(), m_firstId);
    QCOMPARE(first.value("name").toString(), QStringLiteral("Entrance"));
    QCOMPARE(m_view->device("cam-1", m_secondId).toMap().value("name").toString(), QStringLiteral("Remote gate"));
}

void TestDeviceView::singleEntries()
{
    QCOMPARE(m_view->device("cmd-2", m_firstId).toMap().value("type").toString(), QStringLiteral("user_command"));
    QCOMPARE(m_view->device("cam-x").toMap().value("serverId").toInt(), m_secondId);
    QVERIFY(!m_view->device("cam-x", m_firstId).isValid());
    QVERIFY(!m_view->device("cam-1", 4242).isValid());
    QVERIFY(!m_view->device("nothing").isValid());
}

void TestDeviceView::commandsWithTheirComputer()
{
    const QVariantList commands = m_view->commands();
    QCOMPARE(ids(commands), QStringList({"cmd-1", "cmd-2", "cmd-9"}));
    const QVariantMap listed = commands.first().toMap();
    QCOMPARE(listed.value("name").toString(), QStringLiteral("Open gate"));
    QCOMPARE(listed.value("serverId").toInt(), m_firstId);
    QCOMPARE(listed.value("server").toString(), QStringLiteral("node-1"));
    QVERIFY(!commands.last().toMap().contains("server"));
}

void TestDeviceView::directionsBecomeCommandWords_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("query");
    QTest::newRow("Left") << int(DeviceTypeViewController::Left) << QVariant() << true << "command=Left";
    QTest::newRow("Bottom") << int(DeviceTypeViewController::Bottom) << QVariant() << true << "command=Down";
    QTest::newRow("BottomStop") << int(DeviceTypeViewController::BottomStop) << QVariant() << true
                                << "command=DownStop";
    QTest::newRow("Preset") << int(DeviceTypeViewController::Preset) << QVariant(2) << true
                            << "command=ChosePreset&param=2";
    QTest::newRow("StopTrace") << int(DeviceTypeViewController::StopTrace) << QVariant() << true
                               << "command=StopTrace";
    QTest::newRow("one past the last") << 15 << QVariant() << false << QString();
    QTest::newRow("negative") << -1 << QVariant() << false << QString();
}

void TestDeviceView::directionsBecomeCommandWords()
{
    QFETCH(int, direction);
    QFETCH(QVariant, param);
    QFETCH(bool, sent);
    QFETCH(QString, query);
    m_first->clearRequests();
    QSignalSpy done(m_view, &DeviceViewController::deviceCommandExecuted);
    QCOMPARE(m_view->executeDeviceCommand("cam-2", direction, param), sent);
    if (!sent) {
        // Nothing went out: a command sent after it is the only one answered.
        QVERIFY(m_view->executeDeviceCommand("cam-2", DeviceTypeViewController::UpStop));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QCOMPARE(done.first().at(1).toInt(), int(PtzDirectionUpStop));
        QCOMPARE(sentCameraCommands("cam-2"), QStringList{"command=UpStop"});
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    QCOMPARE(done.first().at(0).toString(), QStringLiteral("cam-2"));
    QCOMPARE(done.first().at(1).toInt(), direction + 1);
    QCOMPARE(done.first().at(2).toBool(), true);
    QCOMPARE(sentCameraCommands("cam-2"), QStringList{query});
}

void TestDeviceView::holdAndRelease()
{
    QSignalSpy held(m_view, &DeviceViewController::deviceHeld);
    QSignalSpy released(m_view, &DeviceViewController::deviceReleased);
    QVERIFY(m_view->hold("cam-4"));
    QTRY_COMPARE_WITH_TIMEOUT(held.count(), 1, 10000);
    QCOMPARE(held.first(), QVariantList({"cam-4", true}));
    QVERIFY(m_view->isDeviceHeld("cam-4", m_firstId));
    QVERIFY(!m_view->isDeviceHeld("cam-4", m_secondId));
    QVERIFY(!m_view->isDeviceHeld("cam-4", 4242));

    QVERIFY(m_view->release("cam-4"));
    QTRY_COMPARE_WITH_TIMEOUT(released.count(), 1, 10000);
    QCOMPARE(released.first(), QVariantList({"cam-4", true}));
    QVERIFY(!m_view->isDeviceHeld("cam-4", m_firstId));

    // No server has a PTZ camera of that id: nothing is sent.
    QVERIFY(!m_view->hold("cam-1"));
    QVERIFY(!m_view->release("nothing"));
    QVERIFY(!m_view->isInTrace("cam-2", 4242));
}

void TestDeviceView::operationsOnOneServer()
{
    // With a server id an operation goes to that server's camera or
    // nowhere, and every outcome names the server that answered.
    QSignalSpy done(m_view, &DeviceViewController::serverDeviceCommandExecuted);
    QSignalSpy held(m_view, &DeviceViewController::serverDeviceHeld);
    QSignalSpy released(m_view, &DeviceViewController::serverDeviceReleased);
    QSignalSpy executed(m_view, &DeviceViewController::serverCommandExecuted);
    m_first->clearRequests();
    QVERIFY(!m_view->executeDeviceCommand("cam-2", DeviceTypeViewController::Left, QVariant(), m_secondId));
    QVERIFY(!m_view->hold("cam-4", m_secondId));
    QVERIFY(!m_view->release("cam-4", 4242));
    QVERIFY(m_view->executeDeviceCommand("cam-2", DeviceTypeViewController::Preset, 1, m_firstId));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    QCOMPARE(done.first(), QVariantList({m_firstId, "cam-2", int(PtzDirectionChosePreset), true}));
    QCOMPARE(sentCameraCommands("cam-2"), QStringList{"command=ChosePreset&param=1"});

    QVERIFY(m_view->hold("cam-4", m_firstId));
    QTRY_COMPARE_WITH_TIMEOUT(held.count(), 1, 10000);
    QCOMPARE(held.first(), QVariantList({m_firstId, "cam-4", true}));
    QVERIFY(m_view->release("cam-4", m_firstId));
    QTRY_COMPARE_WITH_TIMEOUT(released.count(), 1, 10000);
    QCOMPARE(released.first(), QVariantList({m_firstId, "cam-4", true}));

    QVERIFY(m_view->executeCommand("cmd-9", m_secondId));
    QTRY_COMPARE_WITH_TIMEOUT(executed.count(), 1, 10000);
    QCOMPARE(executed.first(), QVariantList({m_secondId, "cmd-9", true}));
}

void TestDeviceView::conflictMeansAnotherOperatorHolds()
{
    // An operator of another client holds the camera: the server answers
    // the preset with a conflict, and only that server's camera is marked.
    QSignalSpy done(m_view, &DeviceViewController::serverDeviceCommandExecuted);
    m_first->control("POST", "telemetry", {{"camera", "cam-4"}, {"holder", "desk 2"}});
    QVERIFY(m_view->executeDeviceCommand("cam-4", DeviceTypeViewController::Preset, 2, m_firstId));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
    QCOMPARE(done.first(), QVariantList({m_firstId, "cam-4", int(PtzDirectionChosePreset), false}));
    QVERIFY(m_view->isHeldElsewhere("cam-4", m_firstId));
    QVERIFY(!m_view->isHeldElsewhere("cam-4", m_secondId));
    QVERIFY(!m_view->isHeldElsewhere("cam-2", m_firstId));

    // Another refusal is no conflict; an accepted command ends the mark.
    m_first->control("POST", "telemetry", {{"camera", "cam-4"}});
    QVERIFY(m_view->executeDeviceCommand("cam-4", DeviceTypeViewController::Preset, 7, m_firstId));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
    QCOMPARE(done.last().at(3).toBool(), false);
    QVERIFY(m_view->isHeldElsewhere("cam-4", m_firstId));
    QVERIFY(m_view->executeDeviceCommand("cam-4", DeviceTypeViewController::Preset, 2, m_firstId));
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 3, 10000);
    QCOMPARE(done.last().at(3).toBool(), true);
    QVERIFY(!m_view->isHeldElsewhere("cam-4", m_firstId));
}

void TestDeviceView::favouritesOfOneServer()
{
    const QString firstUuid = VideoApplication::instance()->server(m_firstId)->uuid();
    const QString secondUuid = VideoApplication::instance()->server(m_secondId)->uuid();
    FavoritesViewController registration;
    ConfigParamPtr stored = Configuration::instance()->getParam(QLatin1String(FavoritesViewController::favoritesKey));
    auto storedList = [&] {
        return QJsonDocument::fromJson(Configuration::instance()
                                               ->getParam(QLatin1String(FavoritesViewController::favoritesKey))
                                               ->valueAsVariant()
                                               .toByteArray())
                .toVariant()
                .toStringList();
    };
    // A bare id, as an older file holds it, is a favourite on every server.
    stored->setValueAsVariant(QByteArray("[\"cam-1\"]"));
    FavoritesViewController favorites;
    QVERIFY(favorites.isFavorite("cam-1", m_firstId));
    QVERIFY(favorites.isFavorite("cam-1", m_secondId));
    QVERIFY(favorites.isFavorite("cam-1"));

    // Taking it from one server leaves it to the other under its own key.
    favorites.removeFromFavorites("cam-1", m_firstId);
    QVERIFY(!favorites.isFavorite("cam-1", m_firstId));
    QVERIFY(favorites.isFavorite("cam-1", m_secondId));
    QCOMPARE(storedList(), QStringList{FavoritesViewController::serverKey(secondUuid, "cam-1")});

    favorites.addToFavorites("cam-2", m_firstId);
    favorites.addToFavorites("cam-2", m_firstId);
    favorites.addToFavorites("cam-2", 4242);
    QVERIFY(favorites.isFavorite("cam-2", m_firstId));
    QVERIFY(!favorites.isFavorite("cam-2", m_secondId));
    QVERIFY(!favorites.isFavorite("cam-2"));
    QCOMPARE(storedList(), QStringList({FavoritesViewController::serverKey(secondUuid, "cam-1"),
                                        FavoritesViewController::serverKey(firstUuid, "cam-2")}));
    QCOMPARE(FavoritesViewController::serverKey(firstUuid, "cam-2"), firstUuid + "/cam-2");
    favorites.removeFromFavorites("cam-1", m_secondId);
    QCOMPARE(storedList(), QStringList{FavoritesViewController::serverKey(firstUuid, "cam-2")});
    stored->setValueAsVariant(QByteArray());
}

// Whatever the window does, a server's id too long for the settings file is
// not stored, on a server as without one.
void TestDeviceView::overlongIdIsNoFavouriteOfAServer()
{
    FavoritesViewController favorites;
    const QString id(FavoritesViewController::MaxIdLength + 1, 'x');
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^A device id of more than 1024 characters is not kept"));
    favorites.addToFavorites(id, m_firstId);
    QVERIFY(!favorites.isFavorite(id, m_firstId));
    QVERIFY(Configuration::instance()
                ->getParam(QLatin1String(FavoritesViewController::favoritesKey))
                ->valueAsVariant()
                .toByteArray()
                .indexOf(id.toLatin1()) < 0);
}

void TestDeviceView::userCommandRelayedOnce()
{
    // A view made while a server's announcement is still on its way wires
    // that server once, not twice.
    VideoApplication *app = VideoApplication::instance();
    const int late = addSimServer(*m_first, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    QVERIFY(late >= 0);
    DeviceViewController view;
    view.init();
    QSignalSpy opened(app, &VideoApplication::serverOpenned);
    app->openServer(late);
    QTRY_VERIFY_WITH_TIMEOUT(opened.contains(QVariantList{late}), 10000);

    QSignalSpy executed(&view, &DeviceViewController::commandExecuted);
    QVERIFY(view.executeCommand("cmd-1", late));
    QVERIFY(!view.executeCommand("cmd-9", late));
    QVERIFY(!view.executeCommand("cmd-1", 4242));
    // Both relays of a doubly wired server would arrive in one emission.
    QTRY_COMPARE_WITH_TIMEOUT(executed.count(), 1, 10000);
    QCOMPARE(executed.first(), QVariantList({"cmd-1", true}));
    app->closeServer(late);
    app->removeServer(late);
}

void TestDeviceView::closedServerLeavesTheLists()
{
    QSignalSpy updated(m_view, &DeviceViewController::updated);
    VideoApplication::instance()->closeServer(m_secondId);
    QTRY_VERIFY_WITH_TIMEOUT(updated.contains(QVariantList{m_secondId}), 10000);
    QCOMPARE(ids(m_view->devices(QString(), 15)),
             QStringList({"cam-1", "cam-2", "cam-3", "cam-4", "mic-1", "mic-2", "node-1", "node-2", "cmd-1",
                          "cmd-2"}));
    QCOMPARE(entryOf(m_view->devices(), "cam-1").value("serverId").toInt(), m_firstId);
    QCOMPARE(ids(m_view->commands()), QStringList({"cmd-1", "cmd-2"}));
    QVERIFY(!m_view->device("cam-x", m_secondId).isValid());
}

QTEST_MAIN(TestDeviceView)
#include "tst_deviceview.moc"
