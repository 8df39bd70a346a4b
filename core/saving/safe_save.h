#pragma once

#include <string>

namespace quelmar {

class FileSystem;

// Replaces the existing file `path` by `bytes` so that a failure at any step leaves `path`
// as it was: the bytes go to a new file beside it and are flushed to the disk; then the
// old file's bytes are copied to `backupPath` (through a file of its own, so that an older
// backup survives a failed copy); then the new file is renamed over `path`. Throws
// FileError naming the file and the reason; a file it made is removed again.
void SafeReplaceFile(FileSystem& fs, const std::string& path, const std::string& bytes,
                     const std::string& backupPath);

} // namespace quelmar
