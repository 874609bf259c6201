// The real main window against a server whose names and ids are of any
// size: a camera named "AMP" and 900,000 "&" (each written as five bytes
// into the settings file), one whose id takes 2.2 MB, one whose id holds a
// surrogate without its pair, and a journal category whose id takes 2.2 MB.
// Put on a tile, starred or ticked, none makes the settings file one that
// the next start refuses or that holds another id: the program started
// again finds the servers, and the changes made after them, where they were.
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
const QString kLongCategory = QString(2200000, QLatin1Char('7'));
// Written into the settings as UTF-8, the surrogate would come back as "?".
const QString kBrokenId = QStringLiteral("o") + QChar(0xD800) + QStringLiteral("lone");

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
    void brokenIdIsRefusedWithAReason();
    void overlongCategoryIsNotTickedAndLaterChangesAreKept();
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
                                 QJsonObject{ { "id", kLongId }, { "computer", "node-1" }, { "name", "Long id" } },
                                 QJsonObject{ { "id", kBrokenId }, { "computer", "node-1" }, { "name", "Broken id" } },
                                 QJsonObject{ { "id", "cam-plain" }, { "computer", "node-1" }, { "name", "Plain" } } } },
        { "categories", QJsonArray{ QJsonObject{ { "ID", kLongCategory }, { "Name", "Long category" } } } }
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

// A device whose id is not valid UTF-16 goes neither on a tile nor into the
// favourites, and a notification says why: stored, its id would read back
// as one that no device has.
void TstDesktopStorage::brokenIdIsRefusedWithAReason()
{
    QVERIFY(m_window.waitForItem("device_" + kBrokenId));
    doubleClick(item("device_" + kBrokenId));
    QTRY_VERIFY_WITH_TIMEOUT(m_window.notifications().contains(
                                 "\"Broken id\" can't be put on a tile: its id is not valid Unicode text."),
                             kWaitMs);
    for (int i = 0; i < 4; ++i)
        QVERIFY(item(QString("tile%1").arg(i))->property("deviceId").toString() != kBrokenId);

    m_window.click(item("favourite_" + kBrokenId, item("device_" + kBrokenId)));
    QTRY_VERIFY_WITH_TIMEOUT(m_window.notifications().contains(
                                 "\"Broken id\" can't be a favourite: its id is not valid Unicode text."),
                             kWaitMs);
    QCOMPARE(starOf(kBrokenId), QString("☆"));
    const Configuration::RealmMap stored = nextStartReads();
    QVERIFY(!storedText(stored, "Video.Quor.Live.Tiles").contains("lone"));
    QVERIFY(!storedText(stored, "Video.Core.DeviceController.Favorits").contains("lone"));
}

// Ticked in the settings, a category whose id is longer than the settings
// keep is refused with a reason; the settings written after it (another
// category, the grid's layout, a favourite) all reach the file.
void TstDesktopStorage::overlongCategoryIsNotTickedAndLaterChangesAreKept()
{
    m_window.click(item("tab4"));
    QQuickItem *longCategory = m_window.waitForItem("warning_" + kLongCategory);
    QVERIFY(longCategory);
    QTRY_VERIFY_WITH_TIMEOUT(longCategory->isVisible() && longCategory->width() > 0, kWaitMs);
    m_window.click(longCategory);
    QTRY_VERIFY_WITH_TIMEOUT(m_window.notifications().contains(
                                 "The category \"Long category\" can't raise warnings: its id is longer than 1024 "
                                 "characters."),
                             kWaitMs);
    QVERIFY(!longCategory->property("checked").toBool());
    QQuickItem *warning = item("warning_5");
    QVERIFY(warning);
    m_window.click(warning);
    QTRY_VERIFY_WITH_TIMEOUT(warning->property("checked").toBool(), kWaitMs);
    QVERIFY(m_window.screenshot("storage-long-category"));

    m_window.click(item("tab0"));
    QQuickItem *layout = m_window.waitForItem("layout3");
    QVERIFY(layout);
    m_window.click(layout);
    QTRY_VERIFY_WITH_TIMEOUT(item("tile8") && item("tile8")->isVisible(), kWaitMs);
    m_window.click(item("favourite_cam-plain", item("device_cam-plain")));
    QTRY_COMPARE_WITH_TIMEOUT(starOf("cam-plain"), QString("★"), kWaitMs);

    QCOMPARE(Configuration::instance()->errorString(), QString());
    const Configuration::RealmMap stored = nextStartReads();
    QCOMPARE(storedText(stored, "Video.Quor.Live.Layout"), QString("3"));
    QVERIFY(storedText(stored, "Video.Core.DeviceController.Favorits").contains(QString(kServerUuid) + "/cam-plain"));
    const QString warnings = storedText(stored, "Journal.Warning.Categories");
    QVERIFY2(warnings.contains("\"5\"") && !warnings.contains("7777"), qPrintable(warnings.left(200)));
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
    // What was changed after the refused category came through the start.
    QCOMPARE(storedText(stored, "Video.Quor.Live.Layout"), QString("3"));
    QVERIFY(storedText(stored, "Video.Core.DeviceController.Favorits").contains(QString(kServerUuid) + "/cam-plain"));
    QVERIFY(storedText(stored, "Journal.Warning.Categories").contains("\"5\""));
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
