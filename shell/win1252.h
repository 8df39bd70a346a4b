#pragma once

#include <optional>
#include <string>

#include <QString>

namespace quelmar::shell {

// The data files are Windows-1252 bytes; Qt 6.4 has no codec for them.
QString FromCp1252(const std::string& bytes);
// The bytes of `text`, or nothing when it holds a character Windows-1252 cannot hold; then
// `refused` (when given) receives the first such character.
std::optional<std::string> ToCp1252(const QString& text, QString* refused = nullptr);

// Message texts: bytes with CR LF line ends, shown with plain line feeds.
QString DisplayText(const std::string& bytes);
// A window title is one line: each run of control characters (the CR LF of a prompt) is
// shown as one blank.
QString DisplayTitle(const std::string& bytes);

// File system paths are the system's own 8-bit names, not data text.
QString PathToQt(const std::string& path);
std::string PathFromQt(const QString& path);

} // namespace quelmar::shell
