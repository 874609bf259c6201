#include "lowdelaymanager.h"

#include <QtDebug>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdlib>

LowDelayManager::LowDelayManager(QObject *parent)
    : QNetworkAccessManager(parent)
{
    connect(this, &QNetworkAccessManager::finished, this, [] { sendWithoutDelay(); });
}

int LowDelayManager::sendWithoutDelay()
{
    // The open files of the process; only a TCP socket answers the TCP
    // option, every other file refuses it.
    DIR *files = opendir("/proc/self/fd");
    if (!files) {
        static bool told = false;
        if (!told)
            qWarning() << "the open files of the process cannot be listed; requests may wait for Nagle's algorithm";
        told = true;
        return 0;
    }
    int changed = 0;
    const int own = dirfd(files);
    while (const dirent *entry = readdir(files)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        int noDelay = 0;
        socklen_t size = sizeof noDelay;
        if (getsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size) != 0 || noDelay)
            continue;
        noDelay = 1;
        if (setsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay) == 0)
            ++changed;
    }
    closedir(files);
    return changed;
}

QNetworkReply *LowDelayManager::createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    sendWithoutDelay();
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}
