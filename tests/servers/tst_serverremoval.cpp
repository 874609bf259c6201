// Removing a server while a camera of it streams, when the settings can't be
// written: the GUI thread must neither wait on itself nor on the user.
#include "serverfixture.h"
#include "simulatorprocess.h"

#include "video/core/channelcontroller.h"
#include "video/core/decompresscontroller.h"
#include "video/core/decompressthread.h"
#include "video/core/mediaserver.h"
#include "video/core/videoapplication.h"

#include "core/common/configuration.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace ServerFixture;

namespace {

const char *const settingsName = "tst_serverremoval";
const char *const camera = "cam-1";

// Stops the process with a clear message when the GUI thread does not come
// back from a call in time: a deadlock would otherwise hold the test until
// CTest kills it, without a word on where.
class HangGuard
{
public:
    explicit HangGuard(const char *what)
        : m_watchdog([this, what] {
              if (m_done.get_future().wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
                  std::fprintf(stderr, "FAIL: %s did not return: the GUI thread hangs\n", what);
                  std::abort();
              }
          })
    {
    }
    ~HangGuard()
    {
        m_done.set_value();
        m_watchdog.join();
    }

private:
    std::promise<void> m_done;
    std::thread m_watchdog;
};

// Makes every settings write fail until it goes out of scope.
class WriteFailure
{
public:
    explicit WriteFailure(const QString &kind)
    {
        if (kind == QLatin1String("full disk")) {
            // A file size limit of zero fails the write as a full disk does.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit old;
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit none = old;
            none.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &none);
            m_restore = [old] { setrlimit(RLIMIT_FSIZE, &old); };
        } else if (kind == QLatin1String("read-only folder")) {
            const QString folder = QFileInfo(settingsPath(QLatin1String(settingsName))).absolutePath();
            const QFile::Permissions old = QFile::permissions(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            m_restore = [folder, old] { QFile::setPermissions(folder, old); };
        } else {
            // A regular file where the configuration folder should be.
            const QByteArray old = qgetenv("XDG_CONFIG_HOME");
            const QString blocker = QFileInfo(settingsPath(QLatin1String(settingsName))).absolutePath()
                                    + QLatin1String("/blocker");
            QFile file(blocker);
            file.open(QIODevice::WriteOnly);
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + QLatin1String("/config")));
            m_restore = [old] { qputenv("XDG_CONFIG_HOME", old); };
        }
    }
    ~WriteFailure() { m_restore(); }

private:
    std::function<void()> m_restore;
};

QMessageBox *shownWarning()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

class TestServerRemoval : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void removeWhileStreaming_data();
    void removeWhileStreaming();

private:
    SimulatorProcess m_sim;
    MediaServerPtr m_server;
};

void TestServerRemoval::initTestCase()
{
    captureLog();
    loadSettings(QLatin1String(settingsName));
    DecompressThread::registerSizeSettings();
    Configuration::instance()->getParam(QStringLiteral("Video.Decompress.Width"))->setValueAsVariant(352);
    QVERIFY2(m_sim.start(), qPrintable(m_sim.errorString()));
}

void TestServerRemoval::cleanup()
{
    if (QMessageBox *box = shownWarning())
        box->close();
    // A removed server stays open (nothing closes it), but its camera stops.
    if (m_server) {
        const ChannelPtr channel = m_server->channelController()->channel(QLatin1String(camera));
        if (channel)
            m_server->channelController()->closeChannel(channel->id());
        m_server.reset();
    }
}

void TestServerRemoval::removeWhileStreaming_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("full disk") << "full disk";
    QTest::newRow("no configuration folder") << "no folder";
    QTest::newRow("read-only folder") << "read-only folder";
}

void TestServerRemoval::removeWhileStreaming()
{
    QFETCH(QString, failure);
    if (failure == QLatin1String("read-only folder") && geteuid() == 0)
        QSKIP("the superuser writes into a read-only folder");

    VideoApplication *app = VideoApplication::instance();
    const int id = openSimServer(m_sim);
    QVERIFY(id >= 0);
    m_server = app->server(id);
    ChannelController *channels = m_server->channelController();
    bool needOpen = false;
    channels->openChannel(channels->createChannel(QLatin1String(camera), Channel::Camera, Channel::Live), needOpen);
    QVERIFY(needOpen);
    bool found = false;
    QTRY_VERIFY_WITH_TIMEOUT(m_server->decompressController()->buffSize(QLatin1String(camera), found) > 0, 20000);
    const QByteArray stored = settingsText(QLatin1String(settingsName));
    QVERIFY(stored.contains(m_server->uuid().toUtf8()));

    QSignalSpy removed(app, &VideoApplication::serverRemoved);
    {
        WriteFailure writesFail(failure);
        HangGuard guard("removeServer");
        app->removeServer(id);
    }
    QVERIFY(logContains(QStringLiteral("Can't write configuration")));
    QVERIFY(!app->server(id));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(settingsText(QLatin1String(settingsName)), stored);

    // The failure is shown without holding anything up, and the event loop
    // goes on serving the stream's blocks.
    QTRY_VERIFY(shownWarning());
    QVERIFY(!shownWarning()->isModal());
    QTRY_COMPARE(removed.count(), 1);
    QCOMPARE(removed.first().first().toInt(), id);
    const ChannelPtr channel = channels->channel(QLatin1String(camera));
    QVERIFY(channel);
    QSignalSpy blocks(channel.data(), &Channel::finished);
    QVERIFY(blocks.wait(10000));
}

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    TestServerRemoval test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverremoval.moc"
