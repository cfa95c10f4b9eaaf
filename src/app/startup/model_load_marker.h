#pragma once

#include <QString>

namespace kavren {

// Remembers across a crash which model file was being loaded: a note is written before the load and
// taken back once the load returns, so a note still there at the next start names a file that ended
// the program. Such a file is left out until it changes (replaced, downloaded or installed again).
class ModelLoadMarker {
public:
    explicit ModelLoadMarker(QString markerPath);

    // Whether loading this very file (same size and time) ended the program at an earlier start.
    bool endedTheProgram(const QString& modelPath) const;
    // Noted and flushed to disk before the load starts.
    void begin(const QString& modelPath);
    // The load returned, whether it succeeded or raised.
    void end(const QString& modelPath);

private:
    QString markerPath_;
};

} // namespace kavren
