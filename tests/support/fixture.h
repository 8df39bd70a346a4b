#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "platform/platform.h"

namespace quelmar::test {

// The platform's path separator, as the program joins paths with it.
inline const std::string kSep(1, quelmar::platform::kPathSeparator);

// Lines joined with CR LF; `trailing` adds one after the last line too.
inline std::string CrLf(std::initializer_list<std::string> lines, bool trailing = true)
{
    std::string out;
    bool first = true;
    for (const auto& l : lines) {
        if (!first)
            out += "\r\n";
        out += l;
        first = false;
    }
    if (trailing && lines.size() > 0)
        out += "\r\n";
    return out;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Takes every write permission of a file (the read-only attribute on Windows).
inline void MakeReadOnly(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Gives `from` the further name `to`; 0 on success, as link(2).
inline int HardLink(const std::string& from, const std::string& to)
{
    std::error_code ec;
    std::filesystem::create_hard_link(from, to, ec);
    return ec ? -1 : 0;
}

// A program folder and a data folder in a fresh temporary directory, removed afterwards.
class TempDataSet {
public:
    TempDataSet()
    {
        Root = platform::MakeTempFolder("quelmar-test-");
        ProgramDir = Root + kSep + "program";
        DataDir = Root + kSep + "data";
        std::filesystem::create_directories(ProgramDir);
        std::filesystem::create_directories(DataDir);
    }
    ~TempDataSet()
    {
        std::error_code ec;
        std::filesystem::permissions(DataDir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(Root, ec);
    }
    TempDataSet(const TempDataSet&) = delete;
    TempDataSet& operator=(const TempDataSet&) = delete;

    void Program(const std::string& name, const std::string& bytes) { WriteFile(ProgramDir + kSep + name, bytes); }
    void Data(const std::string& name, const std::string& bytes) { WriteFile(DataDir + kSep + name, bytes); }
    std::string ReadProgram(const std::string& name) const { return ReadFile(ProgramDir + kSep + name); }
    std::string ReadData(const std::string& name) const { return ReadFile(DataDir + kSep + name); }

    // A definition (NAME.cfg), its data file (NAME.dat) and files.cfg listing NAME.
    void Single(const std::string& name, const std::string& definition, const std::string& data)
    {
        Program(name + ".cfg", definition);
        Data(name + ".dat", data);
        Program("files.cfg", CrLf({name, "end_of_file;"}));
    }

    std::string Root, ProgramDir, DataDir;
};

} // namespace quelmar::test
