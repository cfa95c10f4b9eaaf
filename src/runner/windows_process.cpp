#ifdef _WIN32

#include "windows_process.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace kavren::runner {

namespace {

// Points a standard stream at the new console; when that fails, its descriptor is made a copy of
// standard output's.
void reopenOnConsole(FILE* stream, int descriptor)
{
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

} // namespace

void prepareConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent())
        return;
    if (!AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
}

ComApartment::ComApartment() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment()
{
    if (initialized_)
        CoUninitialize();
}

} // namespace kavren::runner

#endif
