#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/splash.h"
#include "user_interface.h"

namespace quelmar {

// The user interface of a reading made on a thread of its own (a data file, or the rest of
// a long list). Whatever would tell or ask the user stops that reading: what it covers is
// then read again on the thread that wanted it, where every message comes in its place and
// the answers count.
class AwayUI : public IUserInterface {
public:
    struct Asked {};
    MsgResult MsgBox(const std::string&, MsgButtons, MsgIcon, const std::string&) override { throw Asked{}; }
    int AskButtons(const std::string&, const std::string&, const std::vector<std::string>&, int, int) override
    {
        throw Asked{};
    }
    std::optional<std::string> InputBox(const std::string&, const std::string&, const std::string&) override
    {
        throw Asked{};
    }
    ValueEditorResult ShowValueEditor(const std::string&, const std::string&) override { throw Asked{}; }
    void ShowEntryPicker(frmSelectEntry&) override { throw Asked{}; }
    std::string BrowseForFolder(const std::string&) override { throw Asked{}; }

    // The reading's counter, for the load's own splash window while it waits.
    void SplashRepaint(const frmSplash& splash) override
    {
        const std::lock_guard<std::mutex> hold(lock_);
        counter_ = splash.lblCounter;
    }
    std::string Counter()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return counter_;
    }

private:
    std::mutex lock_;
    std::string counter_;
};

// No block's name, for the block name of a reading made away before it met a block: a line
// break cannot be part of a definition line.
inline const std::string kNotNamed = "\n";

} // namespace quelmar
