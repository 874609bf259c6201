#include "sessionviewcontroller.h"

#include "video/core/sessioncontroller.h"

SessionViewController::SessionViewController(QObject *parent)
    : QObject(parent)
{
}

void SessionViewController::open(QString login, QString password)
{
    SessionController::instance()->open(login, password);
}
