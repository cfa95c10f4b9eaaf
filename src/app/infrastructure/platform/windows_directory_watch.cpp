/*
 * Reads a folder tree's changes on a worker thread and emits them as signals on the object's own
 * thread. The constructor opens the folder and the stop event, start launches run, and run repeats
 * one cycle: issue an overlapped read, wait for it or for the stop event, translate the records,
 * post the batch. The post functions queue their work to the object, so lost_ is used on one
 * thread and needs no lock. An overflow is reported and the loop goes on; a lost folder is
 * reported once and ends it.
 */
#ifdef _WIN32

#include "infrastructure/platform/windows_directory_watch.h"

#include "core/errors/exceptions.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <optional>

namespace kavren {

namespace {

constexpr DWORD kChangeFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_CREATION;
// Network shares refuse buffers above 64 KiB.
constexpr DWORD kBufferBytes = 64 * 1024;

QString cannotWatch(const QString& folder, DWORD error)
{
    return QStringLiteral("Cannot watch %1: %2").arg(folder, qt_error_string(static_cast<int>(error)));
}

QString overflowed(const QString& folder)
{
    return QStringLiteral("Too many changes at once under %1: the change buffer overflowed and some changes "
                          "were missed.")
        .arg(folder);
}

} // namespace

WindowsDirectoryWatch::WindowsDirectoryWatch(QString root) : root_(QDir::toNativeSeparators(std::move(root)))
{
    // Sharing delete access keeps the user free to rename or remove the folder while it is watched.
    folder_ = ::CreateFileW(reinterpret_cast<LPCWSTR>(root_.utf16()), FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (folder_ == INVALID_HANDLE_VALUE)
        throw GeneralException(cannotWatch(root_, ::GetLastError()));
    // Manual-reset, so a stop request stays set while the worker is busy with records.
    stopRequest_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stopRequest_) {
        // Read before CloseHandle, which may change the last error. The folder is closed here
        // because no destructor runs after a constructor throws.
        const DWORD error = ::GetLastError();
        ::CloseHandle(folder_);
        throw GeneralException(cannotWatch(root_, error));
    }
}

WindowsDirectoryWatch::~WindowsDirectoryWatch()
{
    // The worker uses both handles, so it must have ended before they are closed. It is not
    // joinable if start was never called.
    if (worker_.joinable()) {
        ::SetEvent(stopRequest_);
        worker_.join();
    }
    ::CloseHandle(stopRequest_);
    ::CloseHandle(folder_);
}

void WindowsDirectoryWatch::start()
{
    worker_ = std::thread([this] { run(); });
}

void WindowsDirectoryWatch::run()
{
    OVERLAPPED overlapped{};
    overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!overlapped.hEvent) {
        postLoss(cannotWatch(root_, ::GetLastError()));
        return;
    }
    std::vector<DWORD> buffer(kBufferBytes / sizeof(DWORD)); // entries must be DWORD-aligned
    // The order matters: index 0 is a finished read, and every other wait result ends the loop.
    // When both are signalled the lower index wins, so finished changes are handled before the
    // stop.
    const HANDLE waitFor[2] = {overlapped.hEvent, stopRequest_};
    using Kind = RawFileSystemEvent::Kind;
    for (;;) {
        ::ResetEvent(overlapped.hEvent);
        // The system fills the buffer while the worker waits, so buffer and overlapped must
        // outlive the read. Changes between two reads are collected by the system for this handle.
        if (!::ReadDirectoryChangesW(folder_, buffer.data(), kBufferBytes, TRUE, kChangeFilter, nullptr, &overlapped,
                                     nullptr)) {
            postLoss(cannotWatch(root_, ::GetLastError()));
            break;
        }
        if (::WaitForMultipleObjects(2, waitFor, FALSE, INFINITE) != WAIT_OBJECT_0) {
            ::CancelIoEx(folder_, &overlapped);
            // Cancelling is only a request. Waiting for the result ensures that the system has
            // finished with buffer and overlapped before they are destroyed.
            DWORD ignored = 0;
            ::GetOverlappedResult(folder_, &overlapped, &ignored, TRUE);
            break;
        }
        DWORD transferred = 0;
        if (!::GetOverlappedResult(folder_, &overlapped, &transferred, FALSE)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_OPERATION_ABORTED)
                break;
            if (error == ERROR_NOTIFY_ENUM_DIR) {
                postFailure(overflowed(root_));
                continue;
            }
            // The folder went away: an unplugged drive, a share that disconnected, a removed folder.
            postLoss(QStringLiteral("The watched folder %1 is no longer available: %2")
                         .arg(root_, qt_error_string(static_cast<int>(error))));
            break;
        }
        // A successful read of zero bytes also means an overflow: the records are lost, but the
        // handle can still be read.
        if (transferred == 0) {
            postFailure(overflowed(root_));
            continue;
        }

        std::vector<RawFileSystemEvent> events;
        std::optional<QString> oldName; // first half of a rename
        const auto* bytes = reinterpret_cast<const char*>(buffer.data());
        for (DWORD offset = 0;;) {
            const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(bytes + offset);
            // FileNameLength counts bytes and the name has no terminator: a length of 10 gives the
            // 5 characters of "a.jpg".
            const QString path = root_ + QLatin1Char('\\') +
                                 QString::fromWCharArray(info->FileName, info->FileNameLength / sizeof(WCHAR));
            // An old name not directly followed by its new name becomes a deletion, added before
            // the current record to keep the order.
            if (oldName && info->Action != FILE_ACTION_RENAMED_NEW_NAME) {
                events.push_back({Kind::deleted, *oldName, std::nullopt, false});
                oldName.reset();
            }
            switch (info->Action) {
            case FILE_ACTION_ADDED:
                // The disk is asked now, not when the change happened, so a folder that has since
                // vanished counts as a file.
                events.push_back({Kind::created, path, std::nullopt, QFileInfo(path).isDir()});
                break;
            case FILE_ACTION_MODIFIED:
                events.push_back({Kind::modified, path, std::nullopt, QFileInfo(path).isDir()});
                break;
            case FILE_ACTION_REMOVED:
                // What is gone can no longer be examined, so isDirectory is false for a removed
                // folder too.
                events.push_back({Kind::deleted, path, std::nullopt, false});
                break;
            case FILE_ACTION_RENAMED_OLD_NAME:
                oldName = path;
                break;
            case FILE_ACTION_RENAMED_NEW_NAME:
                if (oldName)
                    events.push_back({Kind::moved, *oldName, path, QFileInfo(path).isDir()});
                else
                    events.push_back({Kind::created, path, std::nullopt, QFileInfo(path).isDir()});
                oldName.reset();
                break;
            default:
                break;
            }
            // Offsets count from the current record: steps of 32 and 40 put the records at 0, 32
            // and 72, and a step of 0 marks the last.
            if (info->NextEntryOffset == 0)
                break;
            offset += info->NextEntryOffset;
        }
        // An old name at the end of the batch is not carried into the next read.
        if (oldName)
            events.push_back({Kind::deleted, *oldName, std::nullopt, false});
        post(std::move(events));
    }
    ::CloseHandle(overlapped.hEvent);
}

void WindowsDirectoryWatch::post(std::vector<RawFileSystemEvent> events)
{
    // Qt drops calls that are still queued when the object is destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, events = std::move(events)] {
            for (const RawFileSystemEvent& event : events) {
                // Checked before each event, since a receiver that runs a nested event loop can
                // let the loss arrive in between.
                if (lost_)
                    return;
                Q_EMIT changed(event);
            }
        },
        Qt::QueuedConnection);
}

void WindowsDirectoryWatch::postFailure(const QString& message)
{
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (!lost_)
                Q_EMIT failed(std::make_exception_ptr(GeneralException(message)));
        },
        Qt::QueuedConnection);
}

void WindowsDirectoryWatch::postLoss(const QString& message)
{
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (lost_)
                return;
            // Set before the signal, so whatever a receiver sets off already finds the watch lost.
            lost_ = true;
            Q_EMIT rootLost(std::make_exception_ptr(GeneralException(message)));
        },
        Qt::QueuedConnection);
}

} // namespace kavren

#endif
