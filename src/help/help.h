#pragma once

#include <QString>

#include <ostream>

// The program name shown by the usage line ("qvclient" unless main sets it).
void setProgramName(const QString &name);

// "PLATFORM_NAME VERSION" on one line; throws ConstMissingError when either is not configured.
void show_version(std::ostream &out);
// The version line followed by the help block.
void show_usage(std::ostream &out);
