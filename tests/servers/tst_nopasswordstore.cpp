// Without any password store in reach: the password is kept in memory for
// this run, said so in the log, used for the session, and written nowhere.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/mediaserver.h"
#include "video/core/passwordstore.h"
#include "video/core/videoapplication.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace ServerFixture;

class TestNoPasswordStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passwordStaysInMemory();
};

void TestNoPasswordStore::initTestCase()
{
    captureLog();
    loadSettings(QStringLiteral("tst_nopasswordstore"));
}

void TestNoPasswordStore::passwordStaysInMemory()
{
    SimulatorProcess sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    VideoApplication *app = VideoApplication::instance();
    PasswordStore *store = PasswordStore::instance();

    QSignalSpy written(store, &PasswordStore::written);
    const int id = addSimServer(sim, SimulatorProcess::defaultUser(), SimulatorProcess::defaultPassword());
    QVERIFY(id >= 0);
    // The store answers later; adding did not wait for it.
    QVERIFY(store->isBusy());
    QVERIFY(written.wait(15000));
    QCOMPARE(written.first().at(1).toBool(), false);
    QVERIFY(!store->available());
    QVERIFY(logContains(QStringLiteral("No desktop password store is reachable")));

    const QString uuid = app->server(id)->uuid();
    QCOMPARE(MediaServer::parseServer(uuid).value("pw").toString(), SimulatorProcess::defaultPassword());
    QSignalSpy opened(app, &VideoApplication::serverOpenned);
    app->openServer(id);
    QVERIFY(opened.wait(5000));
    QCOMPARE(app->server(id)->state(), MediaServer::Active);

    QVERIFY(!settingsText(QStringLiteral("tst_nopasswordstore")).contains(SimulatorProcess::defaultPassword().toUtf8()));
    QVERIFY(!capturedLog().join('\n').contains(SimulatorProcess::defaultPassword()));
    closeAndRemoveAll();
}

int main(int argc, char **argv)
{
    // No session bus, and nothing to start one with.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    QApplication application(argc, argv);
    TestNoPasswordStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nopasswordstore.moc"
