#include "abstractcontroller.h"

#include <QThread>

AbstractController::AbstractController(int serverId, QObject *parent)
    : QObject(parent)
    , m_serverId(serverId)
{
}

AbstractController::~AbstractController() = default;

void AbstractController::sendInited(bool ok, const QString &reason)
{
    m_initError = ok ? QString() : reason;
    emit inited(ok);
}

int AbstractController::threadCount(const NumericConfigParamPtr &param, int defaultCount)
{
    int count = param ? param->value() : defaultCount;
    if (count < 1)
        count = defaultCount;
    const int cores = qMax(1, QThread::idealThreadCount());
    if (count > cores) {
        qWarning("Setting %s asks for %d threads, more than the %d cores; %d are used",
                 param ? qPrintable(param->key()) : "", count, cores, cores);
        count = cores;
    }
    return count;
}
