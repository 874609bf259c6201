/*
 * Starts a device record from its id, leaving other fields at their defaults.
 */
#include "device.h"

Device::Device(const QString &id)
    : m_id(id)
{
}
