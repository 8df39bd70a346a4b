#pragma once

#include <string>

#include "saving/text_pieces.h"

namespace quelmar {

class FileSystem;

// How a save treats a data file that has further names (hard links).
enum class LinkedFile {
    BreakLink,  // the saved text gets a file of its own; the other names keep the old text
    WriteInto,  // the saved text is written into the existing file, which every name shows
};

// Replaces the existing file `path` by `bytes` so that a failure at any step leaves the
// folder as it was, the former backup included:
// - the bytes go to a new file beside it (a name nobody has, taken exclusively), are
//   flushed to the disk and read back from it to be compared with `bytes`;
// - the file as it is now gets a second name beside the backup's (a hard link where the
//   file system allows it, a flushed copy otherwise);
// - one rename puts the new file in place; only then does the second name replace the
//   former backup; the folder is flushed, so that the renames survive a power cut.
// With LinkedFile::WriteInto the backup is a copy made and flushed first, then the bytes are
// written into the existing file itself (its other names see them); a failed write puts the
// former bytes back. Throws FileError naming the file and the reason; a file it made is
// removed again.
void SafeReplaceFile(FileSystem& fs, const std::string& path, const std::string& bytes,
                     const std::string& backupPath, LinkedFile linked = LinkedFile::BreakLink);
// The same for a text made piece by piece: each piece goes to the new file as it is made, and
// the text is made once more to be compared with what lies on the disk; what is held at any
// time is a few pieces, never the whole text.
void SafeReplaceFile(FileSystem& fs, const std::string& path, const TextPieces& bytes,
                     const std::string& backupPath, LinkedFile linked = LinkedFile::BreakLink);

// Writes one of the program's own files (temp.html, options.txt, datapath.txt, log.txt)
// anew through a new file renamed over it: a symbolic link at its name is replaced, never
// followed into another file. False when it could not be written (the old file stays).
bool ReplaceProgramFile(FileSystem& fs, const std::string& path, const std::string& bytes);
// The same for a text made piece by piece, each piece written as it comes. What the text
// throws other than a FileError goes on to the caller, the file as it was left in place.
bool ReplaceProgramFile(FileSystem& fs, const std::string& path, const TextPieces& bytes);
// The same, but the file it replaces is first renamed to `path` + ".old" and left there for
// the caller to remove (`former`: that name, empty when nothing was moved aside): taking
// a big file's pages away keeps the file system busy for a while, which a caller in a hurry
// can let happen on another thread.
bool ReplaceProgramFileLeavingFormer(FileSystem& fs, const std::string& path, const std::string& bytes,
                                     std::string& former);

// The folder part of a path ("" for a bare name).
std::string FolderOf(const std::string& path);

} // namespace quelmar
