#pragma once

#include "domain/entities/file_watch_event.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <unordered_map>

class QTimer;

namespace kavren {

// Collapses the bursts of raw events of each path into one event that is published once the
// path has been quiet for a while and its file can be opened.
class FileEventDebouncer : public QObject {
    Q_OBJECT

public:
    // Whether the file can be used yet; may wait for the disk.
    using ReadinessCheck = std::function<QCoro::Task<bool>(QString path)>;

    explicit FileEventDebouncer(QObject* parent = nullptr);
    explicit FileEventDebouncer(ReadinessCheck readiness, QObject* parent = nullptr);

    void addEvent(const FileWatchEvent& event);

    // The file exists and opens for reading. Blocks; runs on a worker.
    static bool checkFileReadiness(const QString& path);

Q_SIGNALS:
    void outputStream(const kavren::FileWatchEvent& event);

private:
    struct DebounceEntry {
        FileWatchEvent event;
        QTimer* timer = nullptr;
        int retryCount = 0;
        // Changes with every event taken in, so that a settle step that waited for a readiness
        // check knows whether its event is still the one pending.
        quint64 generation = 0;
    };

    QCoro::Task<> handleDebounceFired(QString path);
    void deliver(const QString& path);
    void drop(std::unordered_map<QString, DebounceEntry>::iterator entry);

    const std::chrono::milliseconds debounceDelay_{500};
    const int maxRetries_ = 5;
    std::unordered_map<QString, DebounceEntry> pending_;
    ReadinessCheck readiness_;
    quint64 nextGeneration_ = 0;
};

} // namespace kavren
