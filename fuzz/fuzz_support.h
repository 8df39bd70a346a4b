#pragma once

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/context.h"
#include "data/loader.h"
#include "text/vb_error.h"
#include "user_interface.h"

namespace quelmar::fuzz {

// Answers every question as a user who cancels; message boxes are only counted, so that a
// flood of them (one per failed block) stays cheap.
class QuietUI : public IUserInterface {
public:
    MsgResult MsgBox(const std::string&, MsgButtons buttons, MsgIcon, const std::string&) override
    {
        ++Messages;
        return buttons == MsgButtons::OK ? MsgResult::OK : MsgResult::Cancel;
    }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override
    {
        return std::nullopt;
    }
    ValueEditorResult ShowValueEditor(const std::string&, const std::string&) override { return {}; }
    void ShowEntryPicker(frmSelectEntry&) override {}
    std::string BrowseForFolder(const std::string&) override { return {}; }

    long Messages = 0;
};

// The inputs of a load: a definition and a data file, written into the program and data
// folders of one temporary directory. Made once per process and reused by every run, so
// that a run costs two file writes and no directory operations.
class DataSetFolder {
public:
    static DataSetFolder& Get()
    {
        static DataSetFolder folder;
        return folder;
    }

    std::string ProgramDir, DataDir;

    void Write(const std::string& definition, const std::string& data)
    {
        write(ProgramDir + "/f.cfg", definition);
        write(DataDir + "/f.dat", data);
    }
    void WriteData(const std::string& data) { write(DataDir + "/f.dat", data); }

private:
    // libFuzzer may end a process without running destructors, so the folder is named after
    // its process, and each new process removes the folders of processes that are gone.
    DataSetFolder()
    {
        namespace fs = std::filesystem;
        const fs::path tmp = fs::temp_directory_path();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(tmp, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(kPrefix, 0) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                fs::remove_all(entry.path(), ec);
        }
        root_ = (tmp / (std::string(kPrefix) + std::to_string(::getpid()))).string();
        fs::remove_all(root_, ec);
        ProgramDir = root_ + "/program";
        DataDir = root_ + "/data";
        std::filesystem::create_directories(ProgramDir);
        std::filesystem::create_directories(DataDir);
        write(ProgramDir + "/files.cfg", "f\r\nend_of_file;\r\n");
    }
    ~DataSetFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    static void write(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static constexpr std::string_view kPrefix = "quelmar-fuzz-";
    std::string root_;
};

// A fuzz input is a definition and a data file, split at the first separator line; without
// one, all of it is the definition and the data file is empty.
inline constexpr std::string_view kSeparator = "\n@@data@@\n";

struct LoadInput {
    std::string Definition;
    std::string Data;
};

inline LoadInput SplitInput(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(bytes), size);
    const std::size_t at = all.find(kSeparator);
    if (at == std::string_view::npos)
        return {std::string(all), std::string()};
    return {std::string(all.substr(0, at)), std::string(all.substr(at + kSeparator.size()))};
}

// Points a context at the folder, with a fixed clock so that a run repeats exactly.
inline void Prepare(AppContext& ctx, bool checkMode)
{
    auto& folder = DataSetFolder::Get();
    ctx.ProgramDir = folder.ProgramDir;
    ctx.DataPath = folder.DataDir;
    ctx.CommandLine = checkMode ? "checkall" : "";
    ctx.Parser.Clock = [] { return std::time_t(1700000000); };
}

// Loads the folder's data set. A syntax error in check mode ends the program by design:
// it is no crash. True when the load ran to its end.
inline bool Load(AppContext& ctx)
{
    try {
        LoadAllFiles(ctx);
        return true;
    } catch (const QuitProgram&) {
        return false;
    }
}

} // namespace quelmar::fuzz
