#pragma once

#include <iostream>

#include "user_interface.h"

namespace quelmar::cli {

// The user interface of the headless tool: every message box is printed to standard output
// as its text (CR LF turned into LF) and answered with its first button; nothing waits for
// input.
class CliUserInterface : public IUserInterface {
public:
    MsgResult MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) override;
    // Printed like a message box and answered with its default (No, Cancel), or with the
    // button that goes ahead when Force is set (`save --force`).
    int AskButtons(const std::string& text, const std::string& title, const std::vector<std::string>& buttons,
                   int defaultButton, int escapeButton) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultAnswer) override;
    ValueEditorResult ShowValueEditor(const std::string& description, const std::string& initialText) override;
    void ShowEntryPicker(frmSelectEntry& picker) override;
    std::string BrowseForFolder(const std::string& title) override;

    int MessageCount = 0;
    bool Force = false;
};

} // namespace quelmar::cli
