#include "saving/disk_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "saving/file_system.h"

namespace quelmar {

namespace {

// Eight bytes a step: hashing a data set must cost little beside reading it.
std::uint64_t mix(std::uint64_t h, std::uint64_t word)
{
    h ^= word;
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

std::uint64_t hashFile(const std::string& path, bool& ok)
{
    ok = false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::vector<char> buf(1 << 18);
    std::uint64_t h = 0;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        h = HashBytes(buf.data(), n, h);
    ok = std::ferror(f) == 0;
    std::fclose(f);
    return h;
}

} // namespace

std::uint64_t HashBytes(const char* data, std::size_t size, std::uint64_t h)
{
    // Chunks of the file are hashed on their own; every chunk but the last is a multiple of
    // eight bytes long, so the result does not depend on where the reads split the file.
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        h = mix(h, word);
    }
    if (i < size) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + i, size - i);
        h = mix(h, word ^ (static_cast<std::uint64_t>(size - i) << 59));
    }
    return h;
}

void StreamHash::Add(const char* data, std::size_t size)
{
    if (tailSize_ > 0) {
        const std::size_t take = std::min(size, sizeof tail_ - tailSize_);
        std::memcpy(tail_ + tailSize_, data, take);
        tailSize_ += take;
        data += take;
        size -= take;
        if (tailSize_ < sizeof tail_)
            return;
        h_ = HashBytes(tail_, sizeof tail_, h_);
        tailSize_ = 0;
    }
    const std::size_t whole = size & ~std::size_t(7);
    h_ = HashBytes(data, whole, h_);
    tailSize_ = size - whole;
    std::memcpy(tail_, data + whole, tailSize_);
}

std::uint64_t StreamHash::Value() const { return tailSize_ > 0 ? HashBytes(tail_, tailSize_, h_) : h_; }

DiskRecord RecordOf(FileSystem& fs, const std::string& path)
{
    DiskRecord r;
    const FileSystem::Stamp stamp = fs.StatFile(path);
    if (!stamp.Exists)
        return r;
    bool ok = false;
    r.Hash = hashFile(path, ok);
    if (!ok)
        return r;
    r.Exists = true;
    r.Size = stamp.Size;
    r.ModifiedNs = stamp.ModifiedNs;
    return r;
}

DiskRecord RecordOfRead(const FileSystem::Stamp& before, std::uint64_t size, std::uint64_t hash)
{
    DiskRecord r;
    if (!before.Exists)
        return r;
    r.Exists = true;
    // Bytes read that are not the size seen before: the file changed meanwhile, and the
    // record must not match the file as it is now.
    r.Size = size;
    r.ModifiedNs = before.ModifiedNs;
    r.Hash = hash;
    return r;
}

DiskRecord RecordOfWritten(FileSystem& fs, const std::string& path, const std::string& bytes)
{
    DiskRecord r;
    const FileSystem::Stamp stamp = fs.StatFile(path);
    r.Exists = stamp.Exists;
    r.Size = bytes.size();
    r.ModifiedNs = stamp.ModifiedNs;
    r.Hash = HashBytes(bytes.data(), bytes.size());
    return r;
}

bool ChangedSince(const DiskRecord& then, FileSystem& fs, const std::string& path)
{
    const FileSystem::Stamp stamp = fs.StatFile(path);
    if (!stamp.Exists || !then.Exists || stamp.Size != then.Size)
        return true;
    if (stamp.ModifiedNs == then.ModifiedNs)
        return false;
    const DiskRecord now = RecordOf(fs, path);
    return !now.Exists || now.Hash != then.Hash;
}

} // namespace quelmar
