/*
 * Turns the kernel's inotify events for a folder tree into created, deleted, modified and paired
 * move events. The constructor watches the root; start() then hooks the descriptor into the event
 * loop and watches the subfolders. Each wake-up drains the queue, translates the events through
 * the descriptor-to-path map, and publishes what the pairer has ready, while a timer ends the wait
 * for unmatched rename halves. Losing the root stops reading for good.
 */
#ifdef __linux__

#include "infrastructure/platform/inotify_watch.h"

#include "core/errors/exceptions.h"
#include "infrastructure/platform/folder_reader.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace kavren {

namespace {

// Every folder below folder, links not followed. The listings' entry types tell folders from files,
// so a tree of many photos costs no status read per file.
QStringList foldersBelow(const QString& folder)
{
    // A folder enters the result before anything below it. One that cannot be listed adds no
    // children, and the walk continues.
    QStringList found;
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        FolderReader reader(current);
        while (const std::optional<FolderEntry> entry = reader.next()) {
            if (entry->type != FolderEntry::Type::folder)
                continue;
            found << current + QLatin1Char('/') + entry->name;
            pending << found.back();
        }
    }
    return found;
}

// IN_ONLYDIR refuses a path that has meanwhile become a file, and IN_EXCL_UNLINK silences files
// that are deleted but still open.
constexpr std::uint32_t kFolderMask = IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE |
                                      IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                                      IN_ONLYDIR | IN_EXCL_UNLINK;
// The kernel sends IN_UNMOUNT and IN_IGNORED unasked, so they appear here but not in the mask
// above.
constexpr std::uint32_t kSelfGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
// The kernel queues both halves of a rename in one go; a half still alone after this long
// crossed the border of the tree.
constexpr std::chrono::milliseconds kPairingWait{100};

QString joined(const QString& folder, const QString& name)
{
    return name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
}

bool isWithin(const QString& path, const QString& folder)
{
    // The separator check keeps siblings apart: /p/a/b lies within /p/a, but /p/ab does not.
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

QString cannotWatch(const QString& folder, int error)
{
    return QStringLiteral("Cannot watch %1: %2").arg(folder, qt_error_string(error));
}

// The count leaves out the folder named: five refused folders read as the first "and 4 more
// folders".
QString watchLimitReached(const QString& folder, qsizetype others)
{
    const QString more = others > 0 ? QStringLiteral(" and %1 more folders").arg(others) : QString();
    return QStringLiteral("The system's limit of folder watches is reached: %1%2 cannot be watched. "
                          "Raise the setting fs.inotify.max_user_watches.")
        .arg(folder, more);
}

} // namespace

InotifyWatch::InotifyWatch(QString root, InotifyWatchBackend::AddWatch addWatch)
    : root_(std::move(root)), addWatch_(std::move(addWatch))
{
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0)
        throw GeneralException(cannotWatch(root_, errno));
    rootWd_ = this->addWatch(root_);
    if (rootWd_ < 0) {
        // Saved before close() can overwrite errno. The descriptor is closed by hand because a
        // throwing constructor never runs the destructor.
        const int error = errno;
        ::close(fd_);
        throw GeneralException(error == ENOSPC ? watchLimitReached(root_, 0) : cannotWatch(root_, error));
    }
}

InotifyWatch::~InotifyWatch()
{
    // As a child object the notifier would outlive this body and briefly watch a closed
    // descriptor, so it goes first.
    delete notifier_;
    ::close(fd_);
}

void InotifyWatch::start()
{
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
    pairingTimer_ = new QTimer(this);
    pairingTimer_->setSingleShot(true);
    pairingTimer_->setInterval(kPairingWait);
    connect(pairingTimer_, &QTimer::timeout, this, [this] { expireHeldMoves(); });
    // The constructor already watches the root. Failures are emitted from within this call, so
    // listeners must be connected before it.
    watchTree(root_, false);
}

int InotifyWatch::addWatch(const QString& folder)
{
    // Adding a folder that is already watched yields the same descriptor, so a repeated scan only
    // rewrites its path.
    const int wd = addWatch_(fd_, QFile::encodeName(folder).constData(), kFolderMask);
    if (wd >= 0)
        folders_[wd] = folder;
    return wd;
}

void InotifyWatch::watchTree(const QString& folder, bool includeFolder)
{
    // Refusals for lack of watches are gathered into one report; a large tree would otherwise emit
    // one per folder.
    QStringList overLimit;
    const auto tryAdd = [&](const QString& path) {
        if (addWatch(path) >= 0 || errno == ENOENT || errno == ENOTDIR)
            return; // a folder that vanished meanwhile needs no watch
        if (errno == ENOSPC)
            overLimit << path;
        else
            report(cannotWatch(path, errno));
    };
    // The folder's own watch precedes the listing, so a direct subfolder created after the listing
    // still arrives as an event.
    if (includeFolder)
        tryAdd(folder);
    for (const QString& below : foldersBelow(folder))
        tryAdd(below);
    if (!overLimit.isEmpty())
        report(watchLimitReached(overLimit.front(), overLimit.size() - 1));
}

void InotifyWatch::readEvents()
{
    if (!drain())
        return;
    publish(pairer_.takeReady());
    // A running timer is not restarted, so steady renames cannot postpone expiry: a half held 60
    // ms into the 100 ms wait has 40 ms left.
    if (pairer_.hasHeld() && !pairingTimer_->isActive())
        pairingTimer_->start();
}

bool InotifyWatch::drain()
{
    alignas(inotify_event) char buffer[64 * 1024];
    while (!lost_) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        // The descriptor is non-blocking, so EAGAIN means the queue is empty. This is the only
        // successful way out.
        if (length < 0 && errno == EAGAIN)
            return true;
        if (length <= 0) {
            loseRoot(QStringLiteral("Reading the changes under %1 failed: %2").arg(root_, qt_error_string(errno)));
            break;
        }
        // Events vary in length, as a name padded to len bytes follows the fixed part. The loop
        // also stops once handling an event has lost the root.
        for (const char* at = buffer; at < buffer + length && !lost_;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            handle(*event);
            at += sizeof(inotify_event) + event->len;
        }
    }
    return false;
}

void InotifyWatch::handle(const inotify_event& event)
{
    if (event.mask & IN_Q_OVERFLOW) {
        report(QStringLiteral("Too many changes at once under %1: the change queue overflowed and "
                              "some changes were missed.")
                   .arg(root_));
        return;
    }
    // Must precede the map lookup and the self-event filter below: the root has no watched parent
    // to report its loss.
    if (event.wd == rootWd_ && (event.mask & kSelfGone)) {
        loseRoot(QStringLiteral("The watched folder %1 is no longer available (removed, renamed or unmounted).")
                     .arg(root_));
        return;
    }
    const auto folder = folders_.find(event.wd);
    if (folder == folders_.end())
        return; // a watch already given up, or one of a folder moved away
    if (event.mask & IN_IGNORED) {
        folders_.erase(folder);
        return;
    }
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))
        return; // the parent folder's watch reports it

    // An event about the watched folder itself carries no name and resolves to the folder's own
    // path.
    const QString path = joined(folder->second, event.len > 0 ? QFile::decodeName(event.name) : QString());
    const bool isDirectory = event.mask & IN_ISDIR;
    using Kind = RawFileSystemEvent::Kind;
    // The watches are set aside at once, so that later events cannot be reported under the old
    // path.
    if (event.mask & IN_MOVED_FROM) {
        if (isDirectory)
            detachTree(event.cookie, path);
        pairer_.holdMovedFrom(event.cookie, path, isDirectory);
    } else if (event.mask & IN_MOVED_TO) {
        // Watches follow the folder, not its path, so a matched rename needs new paths but no
        // rescan. Without a match the folder came from outside the tree and is treated as new.
        if (pairer_.pairMovedTo(event.cookie, path)) {
            if (isDirectory)
                reattachTree(event.cookie, path);
            return;
        }
        if (isDirectory)
            watchTree(path, true);
        pairer_.add({Kind::created, path, std::nullopt, isDirectory});
    } else if (event.mask & IN_CREATE) {
        // Whatever was written into a new folder before its watch existed is found by scanning it.
        if (isDirectory)
            watchTree(path, true);
        pairer_.add({Kind::created, path, std::nullopt, isDirectory});
    } else if (event.mask & IN_DELETE) {
        pairer_.add({Kind::deleted, path, std::nullopt, isDirectory});
    } else if (event.mask & (IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE)) {
        pairer_.add({Kind::modified, path, std::nullopt, isDirectory});
    }
}

void InotifyWatch::expireHeldMoves()
{
    // The partner may already sit unread in the queue.
    if (!drain())
        return;
    const std::vector<RawFileSystemEvent> events = pairer_.expireAll();
    // These folders left the tree, so their watches are returned to the kernel. The IN_IGNORED
    // events that follow find no entry in the map and are dropped.
    for (const auto& [cookie, watches] : detached_)
        for (const auto& [wd, path] : watches)
            ::inotify_rm_watch(fd_, wd);
    detached_.clear();
    publish(events);
}

void InotifyWatch::detachTree(quint32 cookie, const QString& folder)
{
    auto& detached = detached_[cookie];
    for (auto it = folders_.begin(); it != folders_.end();) {
        if (isWithin(it->second, folder)) {
            // Only the part below the moved folder is kept. Moving /p/a to /p/c stores "/b" for
            // /p/a/b, and reattachTree() then builds /p/c/b; the folder itself stores an empty
            // string.
            detached.emplace_back(it->first, it->second.mid(folder.size()));
            it = folders_.erase(it);
        } else {
            ++it;
        }
    }
}

void InotifyWatch::reattachTree(quint32 cookie, const QString& folder)
{
    const auto detached = detached_.find(cookie);
    if (detached == detached_.end())
        return;
    for (const auto& [wd, below] : detached->second)
        folders_[wd] = folder + below;
    detached_.erase(detached);
}

void InotifyWatch::publish(const std::vector<RawFileSystemEvent>& events)
{
    for (const RawFileSystemEvent& event : events)
        Q_EMIT changed(event);
}

void InotifyWatch::report(const QString& message)
{
    Q_EMIT failed(std::make_exception_ptr(GeneralException(message)));
}

void InotifyWatch::loseRoot(const QString& message)
{
    // Set first, because both loops in drain() test it and must not read on. The signals come
    // last, when all state is cleared, with rootLost() closing the sequence.
    lost_ = true;
    notifier_->setEnabled(false);
    pairingTimer_->stop();
    // Changes before the loss are real; halves still waiting for a partner would only turn
    // unreachable files into deletions.
    const std::vector<RawFileSystemEvent> before = pairer_.takeReady();
    pairer_.clear();
    folders_.clear();
    detached_.clear();
    publish(before);
    Q_EMIT rootLost(std::make_exception_ptr(GeneralException(message)));
}

} // namespace kavren

#endif
