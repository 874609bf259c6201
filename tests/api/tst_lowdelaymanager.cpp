// The network access manager's connections send each write at once: Qt
// writes a request's header and its body apart, and a server that delays
// its acknowledgements would otherwise get the body some 40 ms later.
#include "fixtureserver.h"

#include "core/common/lowdelaymanager.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopedPointer>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {
const int WaitMs = 30000;

// The TCP sockets of the process connected to that port of the loopback
// address.
QList<int> socketsTo(int port)
{
    QList<int> found;
    DIR *files = opendir("/proc/self/fd");
    if (!files)
        return found;
    while (const dirent *entry = readdir(files)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0')
            continue;
        sockaddr_in peer {};
        socklen_t size = sizeof peer;
        if (getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &size) == 0 && peer.sin_family == AF_INET
            && ntohs(peer.sin_port) == port)
            found << int(fd);
    }
    closedir(files);
    return found;
}

int noDelay(int fd)
{
    int value = -1;
    socklen_t size = sizeof value;
    return getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &size) == 0 ? value : -1;
}
} // namespace

class TestLowDelayManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }
    void cleanupTestCase() { m_server.stop(); }

    void connectionsSendAtOnce_data();
    void connectionsSendAtOnce();
    void everyTcpSocketOnce();

private:
    FixtureServer m_server;
};

void TestLowDelayManager::connectionsSendAtOnce_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::newRow("POST with a body") << QByteArray("POST");
    QTest::newRow("PUT with a body") << QByteArray("PUT");
    QTest::newRow("GET") << QByteArray("GET");
}

// The connection a request opened stays open for the next ones, and sends
// without waiting for acknowledgements.
void TestLowDelayManager::connectionsSendAtOnce()
{
    QFETCH(QByteArray, method);
    LowDelayManager manager;
    QNetworkRequest request(QUrl(m_server.baseUrl() + QStringLiteral("/root/journal")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body = method == "GET" ? QByteArray() : QByteArrayLiteral("{\"Direction\":\"1\"}");
    QScopedPointer<QNetworkReply> reply(manager.sendCustomRequest(request, method, body));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), WaitMs);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(m_server.requests().last().body, body);

    const QList<int> sockets = socketsTo(m_server.port());
    QVERIFY(!sockets.isEmpty());
    for (int fd : sockets)
        QCOMPARE(noDelay(fd), 1);
}

// Any TCP socket of the process without the option gets it, once; other
// files are left alone.
void TestLowDelayManager::everyTcpSocketOnce()
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_server.port()));
    QVERIFY(socket.waitForConnected(WaitMs));
    QCOMPARE(socket.socketOption(QAbstractSocket::LowDelayOption).toInt(), 0);
    int pair[2];
    QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);

    QVERIFY(LowDelayManager::sendWithoutDelay() >= 1);
    QCOMPARE(socket.socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
    QCOMPARE(LowDelayManager::sendWithoutDelay(), 0);
    QCOMPARE(noDelay(pair[0]), -1);
    QCOMPARE(write(pair[0], "x", 1), ssize_t(1));
    char received = 0;
    QCOMPARE(read(pair[1], &received, 1), ssize_t(1));
    QCOMPARE(received, 'x');
    close(pair[0]);
    close(pair[1]);
}

QTEST_MAIN(TestLowDelayManager)
#include "tst_lowdelaymanager.moc"
