#include "messageoutput.h"

#include <QFile>
#include <QMutex>
#include <QTextStream>

void myMessageOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    Q_UNUSED(type)
    Q_UNUSED(context)

    // Receive and decoder threads log too; one writer at a time keeps their
    // lines whole.
    static QBasicMutex mutex;
    QMutexLocker locker(&mutex);

    QFile file(QStringLiteral("debug.txt"));
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream << Qt::endl << msg;
}
