/*
 * Builds one command line from the program and its arguments, hands the child inheritable handles
 * for its three standard streams, and waits for it to end before reading anything back. Waiting
 * first is possible because the output goes to files, which are read and deleted afterwards even
 * if the child could not be started.
 */
#pragma once

// Runs a program as a child process on Windows: CreateProcess, both output streams
// redirected to temporary files that are read once the child has ended (no pipe can fill
// up and block it).
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef CopyFile


namespace quelmar::test {

namespace process_detail {

// One argument as the C runtime's command-line parser reads it back.
inline std::string quoted(const std::string& arg)
{
    // An empty argument needs quotes too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote. One backslash before a quote becomes
        // three: two for the backslash itself and one to escape the quote. Before any other
        // character the run is copied unchanged.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // A trailing run meets the closing quote, so it is doubled; otherwise one final backslash
    // would escape that quote and merge the next argument into this one.
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

inline HANDLE tempFile(std::string& path)
{
    char dir[MAX_PATH + 1], name[MAX_PATH + 1];
    if (!::GetTempPathA(sizeof dir, dir) || !::GetTempFileNameA(dir, "qlm", 0, name))
        return INVALID_HANDLE_VALUE;
    path = name;
    // The TRUE makes the handle inheritable, without which the child could not write to it.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         &sa, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
}

inline std::string readAndRemove(HANDLE h, const std::string& path)
{
    // The inherited handle shares its file position with this one, so after the child's writes it
    // stands behind the output and has to be rewound.
    std::string out;
    ::SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    char buf[65536];
    DWORD n = 0;
    while (::ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
        out.append(buf, n);
    ::CloseHandle(h);
    ::DeleteFileA(path.c_str());
    return out;
}

} // namespace process_detail

inline ProcessRun RunProcess(const std::string& exe, const std::vector<std::string>& args)
{
    using namespace process_detail;
    ProcessRun run;
    std::string outPath, errPath;
    const HANDLE out = tempFile(outPath);
    const HANDLE err = tempFile(errPath);
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    const HANDLE in = ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
    std::string commandLine = quoted(exe);
    for (const auto& a : args) {
        commandLine += ' ';
        commandLine += quoted(a);
    }
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    // If either file is missing or the process cannot start, ExitStatus stays -1 and the cleanup
    // below still runs.
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        ::CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(pi.hProcess, &code))
            run.ExitStatus = static_cast<int>(code);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
    if (in != INVALID_HANDLE_VALUE)
        ::CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE)
        run.Out = readAndRemove(out, outPath);
    if (err != INVALID_HANDLE_VALUE)
        run.Err = readAndRemove(err, errPath);
    return run;
}

} // namespace quelmar::test
