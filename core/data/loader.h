#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/file_emu.h"

namespace quelmar {

struct AppContext;
struct LoadedSource;
class DataFileReader;

// Loads every data file of the file list (files.cfg, or the command line) into ctx.Files,
// appending one node per top-level block of each definition. Returns true when a listed
// data file was missing: the user has been told and a new data path must be chosen.
bool LoadAllFiles(AppContext& ctx);

// The bytes of the data file `source` was read from, as they were read: kept by the load, or
// read again, when the file on disk is still those bytes; null when it is not.
std::shared_ptr<const std::string> BytesAsLoaded(AppContext& ctx, LoadedSource& source);

// Reads every top-level block of a definition (its whole text in `definition`) against the
// data file open in ctx.Reader, appending one node per block to ctx.Files.
void ReadDefinitionBlocks(AppContext& ctx, clsFileEmu& definition);

// The same for a definition's text against the data file open in `reader`, which ctx.Reader
// points at while it is read.
void ReadDefinitionBlocks(AppContext& ctx, const std::string& definition, DataFileReader& reader);

// Puts the text of one of the program's own files (the file list, a definition) into a
// buffer. They end their lines with CR LF; one saved by an editor that writes LF alone
// would read as a single line, so a text with no CR LF in it at all is split at its LFs.
void SetProgramText(clsFileEmu& buffer, const std::string& text);

// The text without the UTF-8 byte-order mark an editor may have put at its start.
std::string_view StripByteOrderMark(std::string_view text);
// A line of a settings file (datapath.txt, files.cfg) without the blanks and tabs an editor
// left at its end (blanks at its start are part of a name).
std::string TrimSettingLine(std::string_view line);

// Reads a whole file as 8-bit text; false (and the reason) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text, std::string* reason = nullptr);

} // namespace quelmar
