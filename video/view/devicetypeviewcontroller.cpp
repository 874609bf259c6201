#include "devicetypeviewcontroller.h"

DeviceTypeViewController::DeviceTypeViewController(QObject *parent)
    : QObject(parent)
{
}
