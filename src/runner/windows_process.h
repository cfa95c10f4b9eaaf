#pragma once

#ifdef _WIN32

namespace kavren::runner {

// Started from a command prompt, the process writes to that prompt's console; started from Explorer
// there is none, unless a debugger is attached, in which case a new console is opened and the
// standard streams are reopened onto it.
void prepareConsole();

// The main thread's COM apartment (single-threaded), for Qt and the camera stack, for the life of the
// object.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialized_;
};

} // namespace kavren::runner

#endif
