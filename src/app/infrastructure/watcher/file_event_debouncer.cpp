#include "infrastructure/watcher/file_event_debouncer.h"

#include "core/logging/app_logger.h"

#include <QCoroFuture>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace kavren {

namespace {

const QString kTag = QStringLiteral("Debouncer");

QCoro::Task<bool> checkOnWorker(QString path)
{
    co_return co_await QtConcurrent::run(&FileEventDebouncer::checkFileReadiness, path);
}

} // namespace

FileEventDebouncer::FileEventDebouncer(QObject* parent) : FileEventDebouncer(&checkOnWorker, parent) {}

FileEventDebouncer::FileEventDebouncer(ReadinessCheck readiness, QObject* parent)
    : QObject(parent), readiness_(std::move(readiness))
{
}

bool FileEventDebouncer::checkFileReadiness(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

void FileEventDebouncer::addEvent(const FileWatchEvent& event)
{
    auto entry = pending_.find(event.path);
    if (entry == pending_.end()) {
        auto* timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(debounceDelay_);
        connect(timer, &QTimer::timeout, this, [this, path = event.path] { handleDebounceFired(path); });
        entry = pending_.emplace(event.path, DebounceEntry{event, timer}).first;
    } else {
        entry->second.timer->stop();
        FileWatchEvent& pendingEvent = entry->second.event;
        if (event.type == FileWatchEventType::deleted && pendingEvent.type == FileWatchEventType::created) {
            // A file that came and went within the quiet period never existed for the library.
            drop(entry);
            return;
        }
        if (!(event.type == FileWatchEventType::modified && pendingEvent.type == FileWatchEventType::created))
            pendingEvent = event;
    }
    entry->second.generation = ++nextGeneration_;
    entry->second.timer->start();
}

QCoro::Task<> FileEventDebouncer::handleDebounceFired(QString path)
{
    auto entry = pending_.find(path);
    if (entry == pending_.end())
        co_return;
    const FileWatchEvent event = entry->second.event;
    const quint64 generation = entry->second.generation;
    if (event.type == FileWatchEventType::deleted ||
        (event.type == FileWatchEventType::moved && !event.dest)) {
        deliver(path);
        co_return;
    }

    QPointer<FileEventDebouncer> self(this);
    const bool ready = co_await readiness_(event.type == FileWatchEventType::moved ? *event.dest : path);
    if (!self)
        co_return;
    // An event that arrived during the check replaced or dropped this one and re-armed the timer;
    // that later settle step publishes it.
    entry = pending_.find(path);
    if (entry == pending_.end() || entry->second.generation != generation)
        co_return;

    DebounceEntry& pending = entry->second;
    const bool logged = event.type != FileWatchEventType::moved;
    if (!ready && pending.retryCount < maxRetries_) {
        ++pending.retryCount;
        if (logged)
            AppLogger::info(QStringLiteral("File %1 is still locked/busy. Retry %2/%3")
                                .arg(path, QString::number(pending.retryCount), QString::number(maxRetries_)),
                            kTag);
        pending.timer->start();
        co_return;
    }
    if (!ready && logged)
        AppLogger::warning(QStringLiteral("File %1 reached max readiness retries. Proceeding anyway.").arg(path), kTag);
    deliver(path);
}

void FileEventDebouncer::deliver(const QString& path)
{
    const auto entry = pending_.find(path);
    const FileWatchEvent event = entry->second.event;
    drop(entry);
    Q_EMIT outputStream(event);
}

void FileEventDebouncer::drop(std::unordered_map<QString, DebounceEntry>::iterator entry)
{
    // The timer may be the one whose timeout is running right now.
    entry->second.timer->deleteLater();
    pending_.erase(entry);
}

} // namespace kavren
