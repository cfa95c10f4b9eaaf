#pragma once

#include <QByteArray>
#include <QString>

namespace kavren {

// The whole content of a file. Throws GeneralException with the system's reason when the file
// cannot be opened or read.
QByteArray readFileContents(const QString& path);

} // namespace kavren
