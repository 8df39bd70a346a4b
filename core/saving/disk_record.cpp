/*
 * Tells whether a file is still as the program last read or wrote it, by its size, modification
 * time and content hash. StreamHash takes the bytes in pieces of any length; the RecordOf
 * functions put its value beside a file stamp, and ChangedSince later holds that record against
 * the disk, reading the file only when size and time leave the question open.
 */
#include "saving/disk_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "saving/file_system.h"

namespace quelmar {

namespace {

// Eight bytes a step in each of four lanes that do not wait for one another: hashing a
// data set must cost little beside reading it.
std::uint64_t mix(std::uint64_t h, std::uint64_t word)
{
    h ^= word;
    // The multiplier is odd, so no bits are lost; the shift then brings high bits down, as a
    // product carries only upwards.
    h *= 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

std::uint64_t wordAt(const char* data)
{
    std::uint64_t word;
    // memcpy because `data` may stand at any address, aligned or not.
    std::memcpy(&word, data, 8);
    return word;
}

std::uint64_t hashFile(const std::string& path, bool& ok)
{
    ok = false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::vector<char> buf(1 << 18);
    StreamHash h;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
        h.Add(buf.data(), n);
    // fread returns 0 at the end and on an error alike; only ferror tells a complete hash from a
    // partial one.
    ok = std::ferror(f) == 0;
    std::fclose(f);
    return h.Value();
}

} // namespace

std::uint64_t HashBytes(const char* data, std::size_t size)
{
    StreamHash h;
    h.Add(data, size);
    return h.Value();
}

void StreamHash::block(const char* data)
{
    lanes_[0] = mix(lanes_[0], wordAt(data));
    lanes_[1] = mix(lanes_[1], wordAt(data + 8));
    lanes_[2] = mix(lanes_[2], wordAt(data + 16));
    lanes_[3] = mix(lanes_[3], wordAt(data + 24));
}

void StreamHash::Add(const char* data, std::size_t size)
{
    size_ += size;
    if (tailSize_ > 0) {
        // Bytes left from the last call are filled up to a block first, so the hash does not
        // depend on how the data was cut.
        const std::size_t take = std::min(size, kBlock - tailSize_);
        std::memcpy(tail_ + tailSize_, data, take);
        tailSize_ += take;
        data += take;
        size -= take;
        if (tailSize_ < kBlock)
            return;
        block(tail_);
        tailSize_ = 0;
    }
    for (; size >= kBlock; data += kBlock, size -= kBlock)
        block(data);
    std::memcpy(tail_, data, size);
    tailSize_ = size;
}

std::uint64_t StreamHash::Value() const
{
    std::uint64_t h = mix(size_, lanes_[0]);
    h = mix(h, lanes_[1]);
    h = mix(h, lanes_[2]);
    h = mix(h, lanes_[3]);
    // The rest is padded with zeros: 10 bytes make two words, the second with six zeros. The size
    // mixed in above tells real zeros from padding.
    char last[kBlock] = {};
    std::memcpy(last, tail_, tailSize_);
    for (std::size_t at = 0; at < tailSize_; at += 8)
        h = mix(h, wordAt(last + at));
    return mix(h, size_ >> 32);
}

DiskRecord RecordOf(FileSystem& fs, const std::string& path)
{
    DiskRecord r;
    // Taken before the reading, so a write during it leaves the older time in the record.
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

DiskRecord RecordOfWritten(FileSystem& fs, const std::string& path, std::uint64_t size, std::uint64_t hash)
{
    DiskRecord r;
    const FileSystem::Stamp stamp = fs.StatFile(path);
    r.Exists = stamp.Exists;
    // Size and hash describe the bytes handed over, so a different size on disk shows up as a
    // change.
    r.Size = size;
    r.ModifiedNs = stamp.ModifiedNs;
    r.Hash = hash;
    return r;
}

bool ChangedSince(const DiskRecord& then, FileSystem& fs, const std::string& path)
{
    const FileSystem::Stamp stamp = fs.StatFile(path);
    if (!stamp.Exists || !then.Exists || stamp.Size != then.Size)
        return true;
    // Same size and time count as unchanged without reading. With a new time the hash decides, so
    // a file merely touched is not reported.
    if (stamp.ModifiedNs == then.ModifiedNs)
        return false;
    const DiskRecord now = RecordOf(fs, path);
    return !now.Exists || now.Hash != then.Hash;
}

} // namespace quelmar
