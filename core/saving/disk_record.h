#pragma once

#include <cstdint>
#include <string>

namespace quelmar {

class FileSystem;

// A data file as it was when read (or last saved): enough to tell at the next save whether
// another program has changed it since.
struct DiskRecord {
    bool Exists = false;
    std::uint64_t Size = 0;
    std::int64_t ModifiedNs = 0;
    std::uint64_t Hash = 0;
};

// The file as it is on disk now; a file that cannot be read counts as missing.
DiskRecord RecordOf(FileSystem& fs, const std::string& path);
// The record of bytes just written to `path`.
DiskRecord RecordOfWritten(FileSystem& fs, const std::string& path, const std::string& bytes);
// True when `now` is not the file `then` was: its bytes differ (a file touched without a
// change of its bytes is the same file).
bool ChangedSince(const DiskRecord& then, FileSystem& fs, const std::string& path);

std::uint64_t HashBytes(const char* data, std::size_t size, std::uint64_t seed = 0);

} // namespace quelmar
