#pragma once

#ifdef __linux__

#include "infrastructure/platform/file_system_watch.h"
#include "infrastructure/platform/inotify_watch_backend.h"
#include "infrastructure/platform/move_pairer.h"

#include <QString>

#include <unordered_map>
#include <utility>
#include <vector>

struct inotify_event;
class QSocketNotifier;
class QTimer;

namespace kavren {

// A folder tree watched with one inotify instance: one kernel watch per folder, added for every
// folder that appears, read from the event loop.
class InotifyWatch : public FileSystemWatch {
public:
    // Throws when the folder itself cannot be watched.
    InotifyWatch(QString root, InotifyWatchBackend::AddWatch addWatch);
    ~InotifyWatch() override;

    void start() override;

private:
    int addWatch(const QString& folder);
    // Watches every folder below (and, when asked, the folder itself), reporting what failed.
    void watchTree(const QString& folder, bool includeFolder);
    void readEvents();
    // Reads everything the kernel has queued; false when reading must stop.
    bool drain();
    void handle(const inotify_event& event);
    void expireHeldMoves();
    // A folder moved away keeps its watches under the cookie until its new place is known.
    void detachTree(quint32 cookie, const QString& folder);
    void reattachTree(quint32 cookie, const QString& folder);
    void publish(const std::vector<RawFileSystemEvent>& events);
    void report(const QString& message);
    void loseRoot(const QString& message);

    QString root_;
    InotifyWatchBackend::AddWatch addWatch_;
    int fd_ = -1;
    int rootWd_ = -1;
    // Watch descriptor → the folder's current path; rewritten when a folder is renamed.
    std::unordered_map<int, QString> folders_;
    // Cookie → watches (descriptor, path below the moved folder) of a folder moved away.
    std::unordered_map<quint32, std::vector<std::pair<int, QString>>> detached_;
    MovePairer pairer_;
    QSocketNotifier* notifier_ = nullptr;
    // Bounds how long a lone old half of a rename waits for its partner.
    QTimer* pairingTimer_ = nullptr;
    bool lost_ = false;
};

} // namespace kavren

#endif
