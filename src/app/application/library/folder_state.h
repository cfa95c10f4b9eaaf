#pragma once

namespace kavren {

// What a monitored folder's card says about it.
enum class FolderState {
    active,       // switched on and watched
    notWatched,   // switched on, reachable, but automatic watching is off (or could not attach)
    paused,       // switched off
    disconnected, // its drive or folder cannot be reached
};

} // namespace kavren
