#include "messageoutput.h"
#include "x11windows.h"

#include "core/common/configuration.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const kSettingsFile = "vorlan_mirel_devel_v2.xml";

QByteArray setting(const QByteArray &key, const QByteArray &value, const QByteArray &type = "string")
{
    return "<param><key>" + key + "</key><title>edited</title><description/><default>x</default>"
           "<value>" + value + "</value><type>" + type + "</type><ignoreRealm>true</ignoreRealm></param>";
}

// The launcher runs the whole program until its window is closed; the
// document is told not to keep it in the tray on a close request.
QByteArray settingsFile(const QByteArray &defaultRealmParams, const QByteArray &otherRealms = QByteArray())
{
    return "<config><realm title=\"default_realm\">" + defaultRealmParams
           + setting("Video.Common.RecvDataInTray", "false") + "</realm>" + otherRealms + "</config>\n";
}

// One stored setting of the default realm; null when there is none.
ConfigParamPtr storedParam(const QByteArray &file, const QString &key)
{
    Configuration::RealmMap realms;
    if (!Configuration::parseDocument(file, &realms))
        return ConfigParamPtr();
    return realms.value(Configuration::defaultRealm()).value(key);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool readExactly(QTcpSocket &socket, int size, QByteArray *out)
{
    QElapsedTimer timer;
    timer.start();
    while (socket.bytesAvailable() < size) {
        if (timer.elapsed() > 10000 || !socket.waitForReadyRead(1000)) {
            if (socket.state() != QAbstractSocket::ConnectedState || timer.elapsed() > 10000)
                return false;
        }
    }
    *out = socket.read(size);
    return true;
}

// Plays a user at the keyboard of a program shown on Qt's VNC platform:
// the smallest RFB 3.3 client that presses and releases keys.
class VncKeyboard
{
public:
    bool connectTo(quint16 port)
    {
        QElapsedTimer timer;
        timer.start();
        do {
            m_socket.abort();
            m_socket.connectToHost(QHostAddress::LocalHost, port);
            if (m_socket.waitForConnected(500))
                break;
            QThread::msleep(100);
        } while (timer.elapsed() < 10000);
        if (m_socket.state() != QAbstractSocket::ConnectedState)
            return false;

        QByteArray data;
        if (!readExactly(m_socket, 12, &data) || !data.startsWith("RFB 003."))
            return false;
        send("RFB 003.003\n");
        if (!readExactly(m_socket, 4, &data) || qFromBigEndian<quint32>(data.constData()) != 1)
            return false;
        send(QByteArray(1, '\1'));
        if (!readExactly(m_socket, 24, &data))
            return false;
        const int nameLength = int(qFromBigEndian<quint32>(data.constData() + 20));
        return readExactly(m_socket, nameLength, &data);
    }

    void press(quint32 keysym)
    {
        for (char down : { '\1', '\0' }) {
            QByteArray event(8, '\0');
            event[0] = 4;
            event[1] = down;
            qToBigEndian<quint32>(keysym, event.data() + 4);
            send(event);
        }
    }

private:
    void send(const QByteArray &data)
    {
        m_socket.write(data);
        while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(1000)) {
        }
    }

    QTcpSocket m_socket;
};

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void firstRunWritesLauncherSettings();
    void translationLoads_data();
    void translationLoads();
    void secondInstanceExits_data();
    void secondInstanceExits();
    void otherUsersLocksDoNotBlock();
    void outputToFile_data();
    void outputToFile();
    void realmFromSettings_data();
    void realmFromSettings();
    void wrongTypeWordIsReplaced();
    void unreadableSettingsKept();
    void oddSettingsEntryDoesNotStopStart_data();
    void oddSettingsEntryDoesNotStopStart();

    void logLinesNeverInterleave();
    void logFileIsPrivate_data();
    void logFileIsPrivate();

private:
    QString configPath() const { return m_root->path() + "/config/" + kSettingsFile; }
    // Where the launcher takes its lock when no runtime folder is given.
    QString tempLockPath() const { return m_root->path() + QString("/tmp/vorlanmirel-%1.lock").arg(getuid()); }
    void writeSettings(const QByteArray &data);
    QProcess *startLauncher(const QStringList &extraEnv = QStringList());
    int runLauncher(const QStringList &extraEnv = QStringList());

    QScopedPointer<QTemporaryDir> m_root;
    QScopedPointer<QProcess> m_process;
    QByteArray m_stderr;
};

#if defined(__SANITIZE_THREAD__)
#define ZYN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZYN_THREAD_SANITIZER 1
#endif
#endif

void TestLauncher::init()
{
#ifdef ZYN_THREAD_SANITIZER
    // Under the thread checker only the log handler's threads are of
    // interest; the whole program with its window is far too slow there and
    // runs in the other builds.
    if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("logLinesNeverInterleave"))
        QSKIP("runs the program; checked in the builds without the thread sanitizer");
#endif
    m_root.reset(new QTemporaryDir());
    QVERIFY(m_root->isValid());
    for (const char *dir : { "config", "tmp", "work", "run" })
        QVERIFY(QDir(m_root->path()).mkpath(dir));
    m_stderr.clear();
}

void TestLauncher::writeSettings(const QByteArray &data)
{
    QFile f(configPath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QProcess *TestLauncher::startLauncher(const QStringList &extraEnv)
{
    m_process.reset(new QProcess());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", m_root->path() + "/config");
    env.insert("TMPDIR", m_root->path() + "/tmp");
    env.remove("XDG_RUNTIME_DIR");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("LANG", "en_US.UTF-8");
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    for (const QString &entry : extraEnv)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    m_process->setProcessEnvironment(env);
    m_process->setWorkingDirectory(m_root->path() + "/work");
    m_process->start(QString(ZYN_BINARY_ROOT) + "/bin/vorlan_mirel", QStringList());
    return m_process.data();
}

int TestLauncher::runLauncher(const QStringList &extraEnv)
{
    if (!QFile::exists(configPath()))
        writeSettings(settingsFile(QByteArray()));
    QProcess *process = startLauncher(extraEnv);
    const quint32 window = X11Windows::waitForWindow(process->processId(), 60000);
    if (!window || !X11Windows::closeUntilFinished(process, window, 60000)
        || process->exitStatus() != QProcess::NormalExit)
        return -1000;
    m_stderr = process->readAllStandardError();
    return process->exitCode();
}

void TestLauncher::firstRunWritesLauncherSettings()
{
    QCOMPARE(runLauncher(), 0);
    const QByteArray file = readAll(configPath());
    for (const char *key : { "Common.Application.OutputToFile", "Common.Application.SetLocaleToC",
                             "Common.Realm", "Common.Api.InteractiveError" }) {
        QVERIFY2(file.contains(QByteArray("<key>") + key + "</key>"), key);
    }
    for (const char *key : { "Common.Application.OutputToFile", "Common.Application.SetLocaleToC",
                             "Common.Realm", "Common.Api.InteractiveError" }) {
        const ConfigParamPtr param = storedParam(file, key);
        QVERIFY2(param && param->ignoreRealm() && param->type() == ConfigParam::String, key);
    }
    QCOMPARE(storedParam(file, "Common.Launch.First")->valueAsVariant().toString(), QString("false"));
    QVERIFY(file.contains("<title>Set the defult C location</title>"));
    QVERIFY(file.contains("<description>true / false</description>"));
    QVERIFY(!QFile::exists(m_root->path() + "/work/debug.txt"));
    // The lock is released when the launcher ends.
    QLockFile lock(tempLockPath());
    QVERIFY(lock.tryLock(0));
}

void TestLauncher::translationLoads_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("ru_RU") << "ru_RU.UTF-8" << true;
    QTest::newRow("en_US") << "en_US.UTF-8" << false;
    QTest::newRow("de_DE") << "de_DE.UTF-8" << false;
}

void TestLauncher::translationLoads()
{
    QFETCH(QString, lang);
    QFETCH(bool, loaded);
    QCOMPARE(runLauncher({ "LANG=" + lang }), 0);
    QCOMPARE(!m_stderr.contains("Translation :/res/qm/vorlan_mirel_instance_"), loaded);
}

void TestLauncher::secondInstanceExits_data()
{
    QTest::addColumn<QString>("runtimeFolder");
    QTest::newRow("runtime folder") << "own";
    QTest::newRow("temporary folder") << "none";
    // Not the user's: the lock stays in the temporary folder.
    QTest::newRow("runtime folder of another user") << "foreign";
}

void TestLauncher::secondInstanceExits()
{
    QFETCH(QString, runtimeFolder);
    const QByteArray before = settingsFile(setting("Common.Realm", "kept"));
    writeSettings(before);
    const QDateTime modified = QFileInfo(configPath()).lastModified();

    const QString runtime = m_root->path() + "/run";
    if (runtimeFolder == "foreign") {
        if (geteuid() != 0)
            QSKIP("only the superuser can give a folder to another user");
        QCOMPARE(chown(QFile::encodeName(runtime).constData(), getuid() + 1, getgid()), 0);
    }
    // This test process is the running instance.
    QLockFile running(runtimeFolder == "own" ? runtime + "/vorlanmirel.lock" : tempLockPath());
    QVERIFY(running.tryLock(0));

    const quint16 port = freePort();
    QStringList env = { QString("QT_QPA_PLATFORM=vnc:size=400x300:port=%1").arg(port) };
    if (runtimeFolder != "none")
        env << "XDG_RUNTIME_DIR=" + runtime;
    QProcess *second = startLauncher(env);
    QVERIFY(second->waitForStarted());
    // The information box waits for the user...
    QVERIFY(!second->waitForFinished(1500));
    // ...who closes it from the keyboard.
    VncKeyboard keyboard;
    QVERIFY(keyboard.connectTo(port));
    keyboard.press(0xff1b);  // Escape
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 255);

    QCOMPARE(readAll(configPath()), before);
    QCOMPARE(QFileInfo(configPath()).lastModified(), modified);
    QCOMPARE(QDir(m_root->path() + "/config").entryList(QDir::Files), QStringList() << kSettingsFile);
    QVERIFY(!QFile::exists(m_root->path() + "/work/debug.txt"));
}

// Locks that other users hold in the shared temporary folder, under the
// shared name of older versions or under their own user id, keep nobody
// else out; with a runtime folder the temporary folder is not used at all.
void TestLauncher::otherUsersLocksDoNotBlock()
{
    QLockFile shared(m_root->path() + "/tmp/vorlanmirel.lock");
    QVERIFY(shared.tryLock(0));
    QLockFile otherUser(m_root->path() + QString("/tmp/vorlanmirel-%1.lock").arg(getuid() + 1));
    QVERIFY(otherUser.tryLock(0));
    QCOMPARE(runLauncher(), 0);

    QLockFile ownTemp(tempLockPath());
    QVERIFY(ownTemp.tryLock(0));
    QCOMPARE(runLauncher({ "XDG_RUNTIME_DIR=" + m_root->path() + "/run" }), 0);
    ownTemp.unlock();
    QVERIFY(!QFile::exists(m_root->path() + "/run/vorlanmirel.lock"));
}

void TestLauncher::outputToFile_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("logged");
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("True") << QByteArray("True") << false;
    QTest::newRow("1") << QByteArray("1") << false;
}

void TestLauncher::outputToFile()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, logged);
    writeSettings(settingsFile(setting("Common.Application.OutputToFile", value)
                               + setting("Common.Application.SetLocaleToC", "false")));
    QCOMPARE(runLauncher({ "LANG=ru_RU.UTF-8" }), 0);

    const QString debugPath = m_root->path() + "/work/debug.txt";
    QCOMPARE(QFile::exists(debugPath), logged);
    if (logged) {
        // The locale line is the first message; the program's own follow it.
        QCOMPARE(readAll(debugPath).split('\n').mid(0, 2), QList<QByteArray>({ "", "\"ru_RU\" \"C\"" }));
        QVERIFY(!m_stderr.contains("\"ru_RU\" \"C\""));
    } else {
        QVERIFY(m_stderr.contains("\"ru_RU\" \"C\""));
    }
    // What was stored stays as it was.
    QVERIFY(readAll(configPath()).contains("<value>" + value + "</value>"));
}

void TestLauncher::realmFromSettings_data()
{
    QTest::addColumn<QByteArray>("realm");
    QTest::addColumn<bool>("found");
    QTest::newRow("stored realm") << QByteArray("office") << true;
    QTest::newRow("unknown realm") << QByteArray("nowhere") << false;
    QTest::newRow("empty") << QByteArray("") << true;
}

void TestLauncher::realmFromSettings()
{
    QFETCH(QByteArray, realm);
    QFETCH(bool, found);
    const QByteArray office = "<realm title=\"office\"><param><key>Common.ServerAddress</key><type>string</type>"
                              "<value>http://office/</value></param></realm>";
    writeSettings(settingsFile(setting("Common.Realm", realm) + setting("Common.Application.OutputToFile", "true"),
                               office));
    QCOMPARE(runLauncher(), 0);
    const QByteArray log = readAll(m_root->path() + "/work/debug.txt");
    QCOMPARE(log.contains("Configuration realm nowhere not found; staying in default_realm"), !found);
    QVERIFY(readAll(configPath()).contains("<realm title=\"office\">"));
}

void TestLauncher::wrongTypeWordIsReplaced()
{
    writeSettings(settingsFile(setting("Common.Application.OutputToFile", "1", "numeric")
                               + setting("Common.Realm", "3", "bytearray")));
    QCOMPARE(runLauncher(), 0);
    QVERIFY(m_stderr.contains("Setting Common.Application.OutputToFile is stored with another type"));
    QVERIFY(m_stderr.contains("Setting Common.Realm is stored with another type"));
    const QByteArray file = readAll(configPath());
    QCOMPARE(storedParam(file, "Common.Application.OutputToFile")->type(), ConfigParam::String);
    QCOMPARE(storedParam(file, "Common.Realm")->type(), ConfigParam::String);
    QVERIFY(!QFile::exists(m_root->path() + "/work/debug.txt"));
}

void TestLauncher::unreadableSettingsKept()
{
    writeSettings("<config><realm title=\"default_realm\"><param>");
    // Every setting starts from its default, so a document may keep the
    // program in the tray on a close request; the request writes the file
    // all the same.
    QProcess *process = startLauncher();
    const quint32 window = X11Windows::waitForWindow(process->processId(), 60000);
    QVERIFY(window);
    QVERIFY(X11Windows::requestClose(window));
    QTRY_VERIFY_WITH_TIMEOUT(readAll(configPath()).contains("<key>Common.Launch.First</key>"), 30000);
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(10000);
    }
    QCOMPARE(readAll(configPath() + ".bad"), QByteArray("<config><realm title=\"default_realm\"><param>"));
    QVERIFY(readAll(configPath()).contains("<key>Common.Realm</key>"));
}

void TestLauncher::oddSettingsEntryDoesNotStopStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("deep nesting") << "deep";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("link to /dev/zero") << "devzero";
}

// The start neither hangs, crashes nor needs gigabytes: the entry is moved
// aside and the defaults are written in its place.
void TestLauncher::oddSettingsEntryDoesNotStopStart()
{
    QFETCH(QString, kind);
    if (kind == "deep")
        writeSettings("<config>" + QByteArray("<a>").repeated(70000) + QByteArray("</a>").repeated(70000) + "</config>");
    else if (kind == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(configPath()).constData(), 0600), 0);
    else
        QVERIFY(QFile::link("/dev/zero", configPath()));

    QCOMPARE(runLauncher(), 0);
    QVERIFY(m_stderr.contains("is not readable"));
    QVERIFY(QFileInfo(configPath()).isFile());
    QVERIFY(readAll(configPath()).contains("<key>Common.Realm</key>"));
    QVERIFY(QFileInfo(configPath() + ".bad").exists() || QFileInfo(configPath() + ".bad").isSymLink());
}

void TestLauncher::logLinesNeverInterleave()
{
    const QString oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_root->path() + "/work"));
    const int threads = 8;
    const int lines = 40;
    const int length = 40000;   // longer than one buffered write of the stream

    QtMessageHandler previous = qInstallMessageHandler(myMessageOutput);
    // Plain threads: their start and join are fully visible to the thread
    // sanitizer.
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        const QString line(length, QChar('a' + t));
        workers.emplace_back([line] {
            for (int i = 0; i < lines; ++i)
                qDebug().noquote() << line;
        });
    }
    for (std::thread &worker : workers)
        worker.join();
    qInstallMessageHandler(previous);

    const QByteArray log = readAll("debug.txt");
    QVERIFY(QDir::setCurrent(oldDir));
    QVERIFY(log.startsWith('\n'));
    const QList<QByteArray> written = log.mid(1).split('\n');
    QCOMPARE(written.size(), threads * lines);
    for (const QByteArray &line : written) {
        QCOMPARE(line.size(), length);
        QCOMPARE(line.count(line.at(0)), length);
    }
}

void TestLauncher::logFileIsPrivate_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("new file") << false;
    QTest::newRow("existing file") << true;
}

// The log holds device names and addresses: a new file is the user's alone,
// whatever the umask; a file that is there is written on and keeps its mode.
void TestLauncher::logFileIsPrivate()
{
    QFETCH(bool, exists);
    const QString oldDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_root->path() + "/work"));
    const QFile::Permissions readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                        | QFile::ReadGroup | QFile::ReadOther;
    if (exists) {
        QFile old("debug.txt");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("\nearlier");
        old.close();
        QVERIFY(QFile::setPermissions("debug.txt", readable));
    }
    const mode_t oldMask = umask(022);
    QtMessageHandler previous = qInstallMessageHandler(myMessageOutput);
    qDebug("Server 10.0.0.7 opened");
    qInstallMessageHandler(previous);
    umask(oldMask);

    const QByteArray log = readAll("debug.txt");
    const QFile::Permissions permissions = QFile::permissions("debug.txt");
    QVERIFY(QDir::setCurrent(oldDir));
    QCOMPARE(log, QByteArray(exists ? "\nearlier\nServer 10.0.0.7 opened" : "\nServer 10.0.0.7 opened"));
    QCOMPARE(permissions, exists ? readable : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

QTEST_GUILESS_MAIN(TestLauncher)

#include "tst_launcher.moc"
