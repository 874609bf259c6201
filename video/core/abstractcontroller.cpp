#include "abstractcontroller.h"

AbstractController::AbstractController(int serverId, QObject *parent)
    : QObject(parent)
    , m_serverId(serverId)
{
}

AbstractController::~AbstractController() = default;

void AbstractController::sendInited(bool ok)
{
    emit inited(ok);
}
