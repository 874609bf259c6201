#include "messageoutput.h"

#include <QFile>
#include <QMutex>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

void myMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    Q_UNUSED(type)
    Q_UNUSED(context)

    // Receive and decoder threads log too; one writer at a time keeps their
    // lines whole.
    static QBasicMutex mutex;
    QMutexLocker locker(&mutex);

    // The log names servers, devices and their addresses: a new file is
    // readable by the user alone, like the settings file, from the moment it
    // exists. A file that is there keeps its mode.
    const int fd = ::open("debug.txt", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    QFile file;
    if (!file.open(fd, QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return;
    }
    QTextStream stream(&file);
    stream << Qt::endl << msg;
}
