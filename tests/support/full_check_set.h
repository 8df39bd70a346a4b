#pragma once

#include <filesystem>
#include <string>

#include "fixture.h"

namespace quelmar::test {

// A copy of the full-check fixture (tests/data/full_check: one fault of each kind spread over
// several files) in a temporary folder, since every load writes log.txt to the program folder.
struct FullCheckSet {
    TempDataSet Set;
    std::string Root;  // canonical, as the reports name it

    FullCheckSet()
    {
        namespace fs = std::filesystem;
        const fs::path src = QUELMAR_TEST_DATA_DIR "/full_check";
        const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(src / "program", Set.ProgramDir, options);
        fs::copy(src / "data", Set.DataDir, options);
        Root = fs::canonical(Set.Root).string();
    }

    static std::string Expected(const std::string& name)
    {
        return ReadFile(QUELMAR_TEST_DATA_DIR "/full_check/expected/" + name);
    }

    // `text` with the set's folder written as @ROOT@, as the golden files hold it; on
    // Windows also every separator as '/' (in JSON the escaped "\\\\" too), so that one
    // golden file serves both platforms.
    std::string Portable(std::string text) const
    {
        replaceAll(text, Root, "@ROOT@");
#ifdef _WIN32
        std::string escapedRoot;
        for (char c : Root)
            escapedRoot += c == '\\' ? std::string("\\\\") : std::string(1, c);
        replaceAll(text, escapedRoot, "@ROOT@");
        replaceAll(text, "\\\\", "/");
        replaceAll(text, "\\", "/");
#endif
        return text;
    }

private:
    static void replaceAll(std::string& text, const std::string& from, const std::string& to)
    {
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
};

// Makes `folder` the current folder for the life of the object.
class InFolder {
public:
    explicit InFolder(const std::string& folder) : old_(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder()
    {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    std::filesystem::path old_;
};

} // namespace quelmar::test
