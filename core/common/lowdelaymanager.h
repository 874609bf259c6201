#ifndef LOWDELAYMANAGER_H
#define LOWDELAYMANAGER_H

#include "core_global.h"

#include <QNetworkAccessManager>

// A network access manager whose connections send each write at once.
//
// Qt 5's HTTP thread writes a request's header as soon as it has built it,
// and its body only once the sending thread has handed the body over: two
// small writes. With Nagle's algorithm on, the second one waits until the
// server acknowledges the first, and a server that delays its
// acknowledgements does so only some 40 ms later, so every request with a
// body would cost that much. Qt neither turns the algorithm off on its HTTP
// sockets nor lets a caller reach them, so the manager turns it off
// (TCP_NODELAY) on the TCP sockets of the process before each request and
// after each reply, when a connection that a request opened is there to
// carry the next ones.
class ZYNCORE_EXPORT LowDelayManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit LowDelayManager(QObject *parent = nullptr);

    // Sets TCP_NODELAY on every TCP socket of the process that lacks it;
    // gives how many it set.
    static int sendWithoutDelay();

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;
};

#endif // LOWDELAYMANAGER_H
