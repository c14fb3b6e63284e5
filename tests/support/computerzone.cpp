/*
 * Changes TZ for the whole process and calls tzset() after each change, so the C library takes up
 * the new zone.
 */
#include "computerzone.h"

#include <QtGlobal>

#include <ctime>

ComputerZone::ComputerZone(const QByteArray &zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ComputerZone::~ComputerZone()
{
    if (m_had)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    tzset();
}
