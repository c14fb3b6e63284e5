#pragma once

#include <QByteArray>

// Runs a block as if the computer were set to another zone: TZ is set for the
// object's lifetime and restored (or unset) after it.
class ComputerZone final
{
public:
    explicit ComputerZone(const QByteArray &zone);
    ~ComputerZone();
    ComputerZone(const ComputerZone &) = delete;
    ComputerZone &operator=(const ComputerZone &) = delete;

private:
    bool m_had;
    QByteArray m_old;
};
