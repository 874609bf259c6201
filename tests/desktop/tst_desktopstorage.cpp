// The real main window against a server whose names and ids are of any
// size: a camera named "AMP" and 900,000 "&" (each written as five bytes
// into the settings file) and one whose id takes 2.2 MB. Put on a tile and
// starred, neither makes the settings file one that the next start refuses:
// the program started again finds the servers where they were.
#include "quickitems.h"
#include "simulatorprocess.h"
#include "windowfixture.h"
#include "x11windows.h"

#include "core/common/configuration.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWaitMs = 30000;
constexpr int kLongWaitMs = 60000;
const char *const kServerUuid = "{5b7d2e90-1c4a-4f3e-9a6b-0d8c7e6f5a41}";
const QString kLongName = QStringLiteral("AMP") + QString(900000, QLatin1Char('&'));
const QString kLongId = QStringLiteral("long-") + QString(2200000, QLatin1Char('x'));

QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/vorlan_mirel_devel_v2.xml";
}

// The settings as the next start reads them; empty when it would refuse them.
Configuration::RealmMap nextStartReads()
{
    QFile file(settingsPath());
    Configuration::RealmMap realms;
    if (!file.open(QIODevice::ReadOnly) || !Configuration::parseDocument(file.read(Configuration::MaxFileSize + 1), &realms))
        realms.clear();
    return realms;
}

QString storedText(const Configuration::RealmMap &realms, const QString &key)
{
    const ConfigParamPtr param = realms.value(Configuration::defaultRealm()).value(key);
    return param ? QString::fromUtf8(param->valueAsVariant().toByteArray()) : QString();
}

} // namespace

class TstDesktopStorage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void longNameOnATileAndStarred();
    void overlongIdIsRefusedWithAReason();
    void programStartedAgainFindsItsServers();

private:
    QQuickItem *item(const QString &objectName, QQuickItem *within = nullptr) const
    {
        return m_window.item(objectName, within);
    }
    // The star of a device's row: "★" for a favourite, "☆" otherwise; empty
    // while the list is being rebuilt.
    QString starOf(const QString &id) const
    {
        QQuickItem *row = item("device_" + id);
        QQuickItem *star = row ? item("favourite_" + id, row) : nullptr;
        return star ? star->property("text").toString() : QString();
    }
    void doubleClick(QQuickItem *row)
    {
        QVERIFY(row);
        QTest::mouseDClick(m_window.view(), Qt::LeftButton, Qt::NoModifier,
                           row->mapToScene(QPointF(40, row->height() / 2)).toPoint());
    }

    QTemporaryDir m_dir;
    SimulatorProcess m_sim;
    WindowFixture m_window;
};

void TstDesktopStorage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QJsonObject inventory{
        { "users", QJsonArray{ QJsonObject{ { "user", SimulatorProcess::defaultUser() },
                                            { "password", SimulatorProcess::defaultPassword() } } } },
        { "computers", QJsonArray{ QJsonObject{ { "id", "node-1" }, { "name", "Recorder" } } } },
        { "cameras", QJsonArray{ QJsonObject{ { "id", "cam-amp" }, { "computer", "node-1" }, { "name", kLongName } },
                                 QJsonObject{ { "id", kLongId }, { "computer", "node-1" }, { "name", "Long id" } } } }
    };
    QFile file(m_dir.filePath("inventory.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(inventory).toJson(QJsonDocument::Compact));
    file.close();
    QVERIFY2(m_sim.start({ "--inventory", file.fileName(), "--journal-interval", "0" }), qPrintable(m_sim.errorString()));
    QVERIFY2(m_window.start({ WindowFixture::serverRecord(kServerUuid, "Simulator", m_sim) }),
             qPrintable(m_window.errorString()));
    QVERIFY(m_window.waitForItem("device_cam-amp"));
    QVERIFY(m_window.waitForItem("device_" + kLongId));
}

// The tile shows the name the server gives, and stores only the device's id
// and its server's uuid; the favourite stores the same.
void TstDesktopStorage::longNameOnATileAndStarred()
{
    doubleClick(item("device_cam-amp"));
    QQuickItem *tile = item("tile0");
    QTRY_COMPARE_WITH_TIMEOUT(tile->property("deviceId").toString(), QString("cam-amp"), kWaitMs);
    QCOMPARE(tile->property("deviceName").toString(), kLongName);
    m_window.click(item("favourite_cam-amp", item("device_cam-amp")));
    QTRY_COMPARE_WITH_TIMEOUT(starOf("cam-amp"), QString("★"), kWaitMs);

    const Configuration::RealmMap stored = nextStartReads();
    const QJsonArray tiles = QJsonDocument::fromJson(storedText(stored, "Video.Quor.Live.Tiles").toUtf8()).array();
    QVERIFY(!tiles.isEmpty());
    QCOMPARE(tiles.first().toObject(), (QJsonObject{ { "id", "cam-amp" }, { "uuid", kServerUuid } }));
    QVERIFY(storedText(stored, "Video.Core.DeviceController.Favorits").contains(QString(kServerUuid) + "/cam-amp"));
    QVERIFY2(QFileInfo(settingsPath()).size() < 64 * 1024, qPrintable(QString::number(QFileInfo(settingsPath()).size())));
    QVERIFY(m_window.screenshot("storage-long-name"));
}

// A device whose id is longer than the settings keep goes neither on a tile
// nor into the favourites, and a notification says why.
void TstDesktopStorage::overlongIdIsRefusedWithAReason()
{
    doubleClick(item("device_" + kLongId));
    QTRY_VERIFY_WITH_TIMEOUT(m_window.notifications().contains(
                                 "\"Long id\" can't be put on a tile: its id is longer than 1024 characters."),
                             kWaitMs);
    for (int i = 0; i < 4; ++i)
        QVERIFY(item(QString("tile%1").arg(i))->property("deviceId").toString() != kLongId);

    m_window.click(item("favourite_" + kLongId, item("device_" + kLongId)));
    QTRY_VERIFY_WITH_TIMEOUT(m_window.notifications().contains(
                                 "\"Long id\" can't be a favourite: its id is longer than 1024 characters."),
                             kWaitMs);
    QCOMPARE(starOf(kLongId), QString("☆"));
    QVERIFY(m_window.screenshot("storage-long-id"));
    QVERIFY(!storedText(nextStartReads(), "Video.Core.DeviceController.Favorits").contains("xxxxxxxx"));
}

// The program itself, started on the settings the window left, opens the
// server again, and its own writes keep it.
void TstDesktopStorage::programStartedAgainFindsItsServers()
{
    QVERIFY(!nextStartReads().isEmpty());
    const int opened = m_sim.state().value("counters").toObject().value("sessionsOpened").toInt();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(m_dir.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(ZYN_BINARY_ROOT "/bin/vorlan_mirel"), QStringList());
    QVERIFY(program.waitForStarted(kWaitMs));
    const quint32 window = X11Windows::waitForWindow(program.processId(), kLongWaitMs);
    QVERIFY(window);
    QTRY_VERIFY_WITH_TIMEOUT(m_sim.state().value("counters").toObject().value("sessionsOpened").toInt() > opened,
                             kLongWaitMs);
    QVERIFY(X11Windows::closeUntilFinished(&program, window, kLongWaitMs));
    QCOMPARE(program.exitCode(), 0);

    const QStringList files = QDir(QFileInfo(settingsPath()).absolutePath()).entryList(QDir::Files);
    QCOMPARE(files.filter(".bad"), QStringList());
    const Configuration::RealmMap stored = nextStartReads();
    QVERIFY(storedText(stored, "Common.Servers.Data").contains(kServerUuid));
    QVERIFY(storedText(stored, "Common.Servers.Active").contains(kServerUuid));
    QVERIFY(storedText(stored, "Video.Quor.Live.Tiles").contains("cam-amp"));
}

int main(int argc, char **argv)
{
    // Video output needs the OpenGL scene graph (Mesa's software GL here).
    qunsetenv("QT_QUICK_BACKEND");
    qputenv("LANG", "en_US.UTF-8");
    QApplication app(argc, argv);
    TstDesktopStorage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopstorage.moc"
