/*
 * Converts data text between Windows-1252 bytes and Qt strings, and prepares such bytes for
 * message boxes and window titles. Both directions use the one table kHigh, so every byte sequence
 * survives the way to Qt and back. Paths take a separate route through QFile's own encoding.
 */
#include "win1252.h"

#include <QFile>

namespace quelmar::shell {

namespace {

// Code points of 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined, which
// are kept as the C1 control of the same number so that no byte is lost on the way back.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char16_t decodeByte(unsigned char b)
{
    // 0x80 becomes U+20AC, while 0x81 has a 0 in the table and stays U+0081.
    if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
        return kHigh[b - 0x80];
    return b;
}

} // namespace

QString FromCp1252(const std::string& bytes)
{
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    // The cast to unsigned matters: where char is signed, a byte from 0x80 up would otherwise be
    // negative.
    for (char c : bytes)
        out.append(QChar(decodeByte(static_cast<unsigned char>(c))));
    return out;
}

std::optional<std::string> ToCp1252(const QString& text, QString* refused)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // These units keep their number as a byte. U+0080 is not among them, because byte 0x80
        // already stands for U+20AC; it is refused below.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (u >= 0x80 && u <= 0x9F && kHigh[u - 0x80] == 0)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        bool found = false;
        // U+2019 is found at k = 18 and gives byte 0x92. Zero entries are skipped, as they mark
        // undefined bytes.
        for (int k = 0; k < 32 && !found; ++k)
            if (kHigh[k] != 0 && kHigh[k] == u) {
                out.push_back(static_cast<char>(0x80 + k));
                found = true;
            }
        if (!found) {
            if (refused) {
                // A character outside the basic plane is two UTF-16 units; name it whole.
                const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size();
                *refused = text.mid(i, pair ? 2 : 1);
            }
            return std::nullopt;
        }
    }
    return out;
}

QString DisplayText(const std::string& bytes)
{
    QString text = FromCp1252(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString DisplayTitle(const std::string& bytes)
{
    const QString text = FromCp1252(bytes);
    QString title;
    bool inControls = false;
    // "a\r\nb" becomes "a b": only the first control character of a run adds a blank, and
    // trimmed() drops blanks at both ends.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            if (!inControls)
                title += QLatin1Char(' ');
            inControls = true;
            continue;
        }
        inControls = false;
        title += c;
    }
    return title.trimmed();
}

QString PathToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string PathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

} // namespace quelmar::shell
