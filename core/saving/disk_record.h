#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "saving/file_system.h"

namespace quelmar {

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
// The record of a file whose bytes were read (and hashed) as they came: `size` bytes with
// HashBytes `hash`, read after the stamp `before` was taken of it. A file changed while it was read
// differs from the record at the next save.
DiskRecord RecordOfRead(const FileSystem::Stamp& before, std::uint64_t size, std::uint64_t hash);
// The record of `size` bytes with HashBytes `hash` just written to `path` (the hash may be
// worked out while the disk takes the bytes).
DiskRecord RecordOfWritten(FileSystem& fs, const std::string& path, std::uint64_t size, std::uint64_t hash);
// True when `now` is not the file `then` was: its bytes differ (a file touched without a
// change of its bytes is the same file).
bool ChangedSince(const DiskRecord& then, FileSystem& fs, const std::string& path);

// The hash of a file's bytes, to tell whether they changed (not for security).
std::uint64_t HashBytes(const char* data, std::size_t size);

// HashBytes of bytes that come in pieces of any size, the pieces taken one after another.
class StreamHash {
public:
    void Add(const char* data, std::size_t size);
    std::uint64_t Value() const;

private:
    static constexpr std::size_t kBlock = 32;  // four words, mixed side by side
    void block(const char* data);

    std::uint64_t lanes_[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                               0x082EFA98EC4E6C89ull};
    std::uint64_t size_ = 0;
    char tail_[kBlock] = {};
    std::size_t tailSize_ = 0;
};

} // namespace quelmar
