#pragma once

#include <map>
#include <string>
#include <vector>

#include "saving/file_system.h"

namespace quelmar::test {

// The real file operations, with some of them made to fail on purpose: FailAt(op, n) makes
// the n-th call of `op` (counted from 1 since the last FailAt or Reset) throw FileError
// before it touches anything; AlsoFailAt adds a further failure point. Every call is logged as "Op path", so a test can also check
// which files were touched and in which order. Pass it to AppContext(ui, fs).
class FailingFileSystem : public FileSystem {
public:
    enum class Op {
        FileExists, CreateNew, Write, Flush, Close, CopyFile, Rename, Remove,
        HardLink, FlushFolder, Lock, OpenForRewrite
    };

    static constexpr const char* kReason = "injected failure";

    void FailAt(Op op, int nth = 1, std::string reason = kReason)
    {
        Reset();
        AlsoFailAt(op, nth);
        reason_ = std::move(reason);
    }
    void AlsoFailAt(Op op, int nth = 1) { failAt_[op] = nth; }
    // Every operation works again; counts start over.
    void Reset()
    {
        failAt_.clear();
        counts_.clear();
        Failures = 0;
    }

    std::vector<std::string> Log;
    int Failures = 0;  // how many calls were made to fail

    static const char* Name(Op op)
    {
        switch (op) {
        case Op::FileExists: return "FileExists";
        case Op::CreateNew: return "CreateNew";
        case Op::Write: return "Write";
        case Op::Flush: return "Flush";
        case Op::Close: return "Close";
        case Op::CopyFile: return "CopyFile";
        case Op::Rename: return "Rename";
        case Op::Remove: return "Remove";
        case Op::HardLink: return "HardLink";
        case Op::FlushFolder: return "FlushFolder";
        case Op::Lock: return "Lock";
        case Op::OpenForRewrite: return "OpenForRewrite";
        }
        return "?";
    }

    bool FileExists(const std::string& path) override
    {
        // A failed existence test reads as "no such file": the operation has no error of
        // its own to report.
        if (hit(Op::FileExists, path))
            return false;
        return FileSystem::FileExists(path);
    }
    int CreateNew(const std::string& path) override
    {
        fail(Op::CreateNew, path);
        return FileSystem::CreateNew(path);
    }
    void Write(int handle, const std::string& path, const char* data, std::size_t size) override
    {
        fail(Op::Write, path);
        FileSystem::Write(handle, path, data, size);
    }
    void Flush(int handle, const std::string& path) override
    {
        fail(Op::Flush, path);
        FileSystem::Flush(handle, path);
    }
    void Close(int handle, const std::string& path) override
    {
        // A failing close still releases the handle, as close(2) does.
        if (hit(Op::Close, path)) {
            FileSystem::Close(handle, path);
            throw FileError(path, reason_);
        }
        FileSystem::Close(handle, path);
    }
    void CopyFile(const std::string& from, const std::string& to) override
    {
        fail(Op::CopyFile, from + " -> " + to);
        FileSystem::CopyFile(from, to);
    }
    void Rename(const std::string& from, const std::string& to) override
    {
        fail(Op::Rename, from + " -> " + to);
        FileSystem::Rename(from, to);
    }
    void Remove(const std::string& path) noexcept override
    {
        if (!hit(Op::Remove, path))
            FileSystem::Remove(path);
    }

    // A file system without hard links: every link is refused as unsupported.
    bool NoHardLinks = false;
    bool HardLink(const std::string& from, const std::string& to) override
    {
        fail(Op::HardLink, from + " -> " + to);
        if (NoHardLinks)
            return false;
        return FileSystem::HardLink(from, to);
    }
    void FlushFolder(const std::string& folder) override
    {
        fail(Op::FlushFolder, folder);
        FileSystem::FlushFolder(folder);
    }
    int Lock(const std::string& lockPath) override
    {
        fail(Op::Lock, lockPath);
        return FileSystem::Lock(lockPath);
    }
    int OpenForRewrite(const std::string& path) override
    {
        fail(Op::OpenForRewrite, path);
        return FileSystem::OpenForRewrite(path);
    }

private:
    // Logs the call; true when this is the call that must fail.
    bool hit(Op op, const std::string& what)
    {
        Log.push_back(std::string(Name(op)) + " " + what);
        const int n = ++counts_[op];
        const auto point = failAt_.find(op);
        if (point != failAt_.end() && n == point->second) {
            ++Failures;
            return true;
        }
        return false;
    }
    void fail(Op op, const std::string& what)
    {
        if (hit(op, what)) {
            const auto arrow = what.find(" -> ");
            throw FileError(arrow != std::string::npos ? what.substr(arrow + 4) : what, reason_);
        }
    }

    std::map<Op, int> failAt_;  // the call of each op that fails
    std::string reason_ = kReason;
    std::map<Op, int> counts_;
};

} // namespace quelmar::test
