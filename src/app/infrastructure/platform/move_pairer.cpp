/*
 * Queues changes in arrival order and releases them from the front, so a held old half blocks what
 * came after it until pairMovedTo completes it or expireAll gives up waiting, with held_ counting
 * the entries that still carry a cookie.
 */
#include "infrastructure/platform/move_pairer.h"

#include <algorithm>

namespace kavren {

void MovePairer::add(RawFileSystemEvent event) { queue_.push_back({std::move(event), std::nullopt}); }

void MovePairer::holdMovedFrom(quint32 cookie, const QString& path, bool isDirectory)
{
    // Stored as a deletion from the start, so expireAll can hand it out as it is.
    queue_.push_back({{RawFileSystemEvent::Kind::deleted, path, std::nullopt, isDirectory}, cookie});
    ++held_;
}

bool MovePairer::pairMovedTo(quint32 cookie, const QString& dest)
{
    // Searched from the newest entry, so a repeated cookie completes the latest half.
    const auto half = std::find_if(queue_.rbegin(), queue_.rend(),
                                   [&](const Entry& entry) { return entry.awaitedCookie == cookie; });
    if (half == queue_.rend())
        return false;
    half->event.kind = RawFileSystemEvent::Kind::moved;
    half->event.dest = dest;
    half->awaitedCookie.reset();
    --held_;
    return true;
}

std::vector<RawFileSystemEvent> MovePairer::takeReady()
{
    std::vector<RawFileSystemEvent> ready;
    while (!queue_.empty() && !queue_.front().awaitedCookie) {
        ready.push_back(std::move(queue_.front().event));
        queue_.pop_front();
    }
    return ready;
}

std::vector<RawFileSystemEvent> MovePairer::expireAll()
{
    std::vector<RawFileSystemEvent> all;
    all.reserve(queue_.size());
    for (Entry& entry : queue_)
        all.push_back(std::move(entry.event));
    clear();
    return all;
}

void MovePairer::clear()
{
    queue_.clear();
    held_ = 0;
}

} // namespace kavren
