// hold_file PATH MILLISECONDS READY: opens PATH as the game or an editor does (others may
// read it, but not write, rename or delete it), creates the file READY to say so, and
// keeps PATH open for MILLISECONDS. Windows only: there a file held open cannot be
// replaced.
#include <cstdlib>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const HANDLE held = ::CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 1;
    const HANDLE ready = ::CreateFileA(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready != INVALID_HANDLE_VALUE)
        ::CloseHandle(ready);
    ::Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    ::CloseHandle(held);
    return 0;
}
