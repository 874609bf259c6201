#include "application.h"

Application::Application(QObject *parent)
    : QObject(parent)
{
}

void Application::save()
{
}
