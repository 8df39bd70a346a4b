/*
 * Answers the program's dialogs at once, so that a command runs without a person. MsgBox prints
 * the text and counts it; AskButtons prints through it, so a question counts as a message too, and
 * then shows the answer taken. The input, folder and picker dialogs print nothing and end empty or
 * closed.
 */
#include "cli_ui.h"

#include "editing/entry_picker.h"

namespace quelmar::cli {

MsgResult CliUserInterface::MsgBox(const std::string& text, MsgButtons buttons, MsgIcon, const std::string&)
{
    std::string out;
    out.reserve(text.size() + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays in the text.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    out.push_back('\n');
    std::cout << out << std::flush;
    ++MessageCount;
    switch (buttons) {
    case MsgButtons::OK:
        return MsgResult::OK;
    case MsgButtons::OKCancel:
        return MsgResult::OK;
    case MsgButtons::YesNo:
        return MsgResult::Yes;
    }
    return MsgResult::OK;
}

int CliUserInterface::AskButtons(const std::string& text, const std::string& title,
                                 const std::vector<std::string>& buttons, int defaultButton, int)
{
    std::string line = text;
    // The buttons Yes and No after "Save?" print as "Save? [Yes / No]".
    for (std::size_t b = 0; b < buttons.size(); ++b)
        line += std::string(b == 0 ? " [" : " / ") + buttons[b];
    line += "]";
    MsgBox(line, MsgButtons::OK, MsgIcon::None, title);
    // Force takes the first button, so a caller must put the one that goes ahead first.
    const int answer = Force ? 0 : defaultButton;
    std::cout << "-> " << buttons.at(static_cast<std::size_t>(answer)) << "\n" << std::flush;
    return answer;
}

std::optional<std::string> CliUserInterface::InputBox(const std::string&, const std::string&, const std::string&)
{
    return std::nullopt;
}

ValueEditorResult CliUserInterface::ShowValueEditor(const std::string&, const std::string&)
{
    return ValueEditorResult{true, std::string()};
}

void CliUserInterface::ShowEntryPicker(frmSelectEntry& picker) { picker.CloseBox(); }

std::string CliUserInterface::BrowseForFolder(const std::string&) { return std::string(); }

} // namespace quelmar::cli
