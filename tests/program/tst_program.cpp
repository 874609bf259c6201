#include "simulatorprocess.h"
#include "x11windows.h"

#include "core/common/configuration.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The program itself on the test's X server under a window manager, against
// the simulator: a real main window, closed the way a window manager closes
// it.
namespace {

// Generous bounds: the window tests must pass on a loaded two-core machine.
// Each wait ends as soon as the state it waits for is reached.
constexpr int kWaitMs = 30000;

const char *const kSettingsFile = "vorlan_mirel_devel_v2.xml";
const char *const kServerUuid = "{6f1c2a52-58a4-4c35-9d4b-0c1d2e3f4a5b}";

QByteArray param(const QByteArray &key, const QByteArray &type, const QByteArray &value)
{
    return "<param><key>" + key + "</key><title>t</title><description/><default/><value>" + value
           + "</value><type>" + type + "</type><ignoreRealm>true</ignoreRealm></param>";
}

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runsAgainstSimulatorAndSavesAtExit();
    void firstStartCentredAndTitled();
    void secondInstanceExits_data();
    void secondInstanceExits();

private:
    QString configPath() const { return m_root->path() + "/config/" + kSettingsFile; }
    void writeSettings(const QByteArray &params);
    QProcess *start();
    QString storedValue(const QString &key);

    SimulatorProcess m_sim;
    QScopedPointer<QTemporaryDir> m_root;
    QList<QProcess *> m_processes;
};

void TestProgram::initTestCase()
{
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "runs on an X server (the XVFB option of the test)");
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
}

void TestProgram::init()
{
    m_root.reset(new QTemporaryDir());
    QVERIFY(m_root->isValid());
    for (const char *dir : { "config", "tmp", "work" })
        QVERIFY(QDir(m_root->path()).mkpath(dir));
}

void TestProgram::cleanup()
{
    for (QProcess *process : m_processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
        delete process;
    }
    m_processes.clear();
}

void TestProgram::writeSettings(const QByteArray &params)
{
    QFile f(configPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<config><realm title=\"default_realm\">" + params + "</realm></config>\n");
}

QProcess *TestProgram::start()
{
    auto *process = new QProcess();
    m_processes << process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", m_root->path() + "/config");
    env.insert("TMPDIR", m_root->path() + "/tmp");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("LANG", "en_US.UTF-8");
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(m_root->path() + "/work");
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QString(ZYN_BINARY_ROOT) + "/bin/vorlan_mirel", QStringList());
    return process;
}

QString TestProgram::storedValue(const QString &key)
{
    QFile f(configPath());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    Configuration::RealmMap realms;
    if (!Configuration::parseDocument(f.readAll(), &realms))
        return QString();
    ConfigParamPtr p = realms.value(Configuration::defaultRealm()).value(key);
    return p ? p->valueAsVariant().toString() : QString();
}

void TestProgram::runsAgainstSimulatorAndSavesAtExit()
{
    QJsonObject record{ { "uuid", kServerUuid }, { "title", "simulator" }, { "address", "http://127.0.0.1" },
                        { "port", m_sim.httpPort() }, { "user", SimulatorProcess::defaultUser() },
                        { "pw", SimulatorProcess::defaultPassword() }, { "url", "" }, { "client", "" } };
    const QByteArray records = QJsonDocument(QJsonArray{ record }).toJson();
    const QByteArray active = QJsonDocument(QJsonArray{ kServerUuid }).toJson();
    // A document that would keep the program in the tray on a close request
    // is told not to; the stale decoded size is replaced from the screen.
    writeSettings(param("Common.Servers.Data", "bytearray", records.toHex())
                  + param("Common.Servers.Active", "bytearray", active.toHex())
                  + param("Video.Common.RecvDataInTray", "string", "false")
                  + param("Video.Decompress.Width", "numeric", "100")
                  + param("Common.Application.Pos.X", "numeric", "40")
                  + param("Common.Application.Pos.Y", "numeric", "30")
                  + param("Common.Application.Size.Width", "numeric", "800")
                  + param("Common.Application.Size.Height", "numeric", "600"));
    const int sessionsBefore = m_sim.state().value("counters").toObject().value("sessionsOpened").toInt();

    QProcess *program = start();
    QVERIFY(program->waitForStarted());
    const quint32 window = X11Windows::waitForWindow(program->processId());
    QVERIFY2(window, "the main window appears");
    QTRY_COMPARE_WITH_TIMEOUT(X11Windows::geometry(window), QRect(40, 30, 800, 600), 10000);

    // The stored server opens at start.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_sim.state().value("counters").toObject().value("sessionsOpened").toInt() > sessionsBefore, 30000);
    QVERIFY(program->state() == QProcess::Running);
    QCOMPARE(storedValue("Common.Launch.First"), QString("true"));

    QVERIFY(X11Windows::closeUntilFinished(program, window));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);

    QCOMPARE(storedValue("Common.Launch.First"), QString("false"));
    QCOMPARE(storedValue("Video.Decompress.Width"), QString("1066"));
    QCOMPARE(storedValue("Video.Decompress.Height"), QString("577"));
    QCOMPARE(storedValue("Common.Application.Pos.X"), QString("40"));
    QCOMPARE(storedValue("Common.Application.Size.Width"), QString("800"));
    QCOMPARE(storedValue("Common.Application.Size.Height"), QString("600"));
    QVERIFY(storedValue("Common.Servers.Active").contains(kServerUuid));
    QLockFile lock(m_root->path() + "/tmp/vorlanmirel.lock");
    QVERIFY(lock.tryLock(0));
}

// Without a settings file the window opens in the middle of the screen,
// its frame on the screen, titled with the program's name; that position is
// stored at the exit.
void TestProgram::firstStartCentredAndTitled()
{
    QProcess *program = start();
    QVERIFY(program->waitForStarted());
    const quint32 window = X11Windows::waitForWindow(program->processId(), kWaitMs);
    QVERIFY2(window, "the main window appears");
    const QRect screen(0, 0, 1920, 1040);
    QTRY_COMPARE_WITH_TIMEOUT(X11Windows::geometry(window), QRect(448, 136, 1024, 768), kWaitMs);
    QVERIFY(screen.contains(X11Windows::frameGeometry(window)));
    QCOMPARE(X11Windows::name(window), QByteArray("Vorlan Mirel"));
    // The document has drawn itself before the picture is taken.
    QTRY_VERIFY_WITH_TIMEOUT(X11Windows::showsSomething(X11Windows::geometry(window)), kWaitMs);
    QVERIFY(X11Windows::grabScreen().save(QStringLiteral(ZYN_BINARY_ROOT "/program-first-start.png")));

    QVERIFY(X11Windows::closeUntilFinished(program, window));
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(storedValue("Common.Application.Pos.X"), QString("448"));
    QCOMPARE(storedValue("Common.Application.Pos.Y"), QString("136"));
}

void TestProgram::secondInstanceExits_data()
{
    QTest::addColumn<QByteArray>("onTop");
    QTest::newRow("running window") << QByteArray("false");
    QTest::newRow("running window on top") << QByteArray("true");
}

void TestProgram::secondInstanceExits()
{
    QFETCH(QByteArray, onTop);
    writeSettings(param("Video.Common.RecvDataInTray", "string", "false")
                  + param("Video.Common.ShowInTray", "string", "false")
                  + param("Video.Common.OverAll", "string", onTop));
    QProcess *first = start();
    QVERIFY(first->waitForStarted());
    const quint32 mainWindow = X11Windows::waitForWindow(first->processId(), kWaitMs);
    QVERIFY(mainWindow);
    QTRY_COMPARE_WITH_TIMEOUT(X11Windows::wmState(mainWindow), X11Windows::Normal, kWaitMs);

    QProcess *second = start();
    QVERIFY(second->waitForStarted());
    // The information box waits for the user, who must see it: above the
    // running window, whole on the screen.
    const quint32 box = X11Windows::waitForWindow(second->processId(), kWaitMs);
    QVERIFY2(box, "the second instance shows its information box");
    QTRY_COMPARE_WITH_TIMEOUT(X11Windows::wmState(box), X11Windows::Normal, kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(X11Windows::isAbove(box, mainWindow), kWaitMs);
    QVERIFY(QRect(0, 0, 1920, 1040).contains(X11Windows::frameGeometry(box)));
    // Once drawn, it is still above.
    QTRY_VERIFY_WITH_TIMEOUT(X11Windows::showsSomething(X11Windows::geometry(box)), kWaitMs);
    QVERIFY(X11Windows::isAbove(box, mainWindow));
    QVERIFY(X11Windows::grabScreen().save(QStringLiteral(ZYN_BINARY_ROOT "/program-second-instance-")
                                          + QString(QTest::currentDataTag()).replace(' ', '-') + ".png"));
    QVERIFY(second->state() == QProcess::Running);
    QVERIFY(X11Windows::closeUntilFinished(second, box));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 255);

    QVERIFY(first->state() == QProcess::Running);
    QVERIFY(X11Windows::closeUntilFinished(first, mainWindow));
    QCOMPARE(first->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestProgram)

#include "tst_program.moc"
