/*
 * Stands in for the real windows in tests. Calls that need a reply take the front entry of a deque
 * that the test fills beforehand, and throw std::runtime_error when that deque is empty, so an
 * unplanned dialog stops the test instead of hanging it. Calls that only notify store their
 * arguments in public members, some keeping a history and others just the latest value. Each kind
 * of dialog has its own deque, except that both value editors share EditorAnswers.
 */
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/splash.h"
#include "app/style_chooser.h"
#include "editing/entry_picker.h"
#include "user_interface.h"
#include "workbench/value_check.h"

namespace quelmar::test {

// A user-interface double: records every message box, answers every question from a
// script. A question the script does not answer fails loudly.
class ScriptedUI : public IUserInterface {
public:
    struct Message {
        std::string Text;
        MsgButtons Buttons;
        MsgIcon Icon;
        std::string Title;
    };

    std::vector<Message> Messages;
    std::deque<MsgResult> MsgAnswers;                   // for OKCancel and YesNo boxes
    std::deque<std::optional<std::string>> InputAnswers;  // nullopt = Cancel
    // Used up by ShowValueEditor and ShowCheckedValueEditor alike, so the entries must be queued
    // in the order in which the editors open.
    std::deque<ValueEditorResult> EditorAnswers;
    // Each entry plays the user for one picker: it receives the open form and operates on it
    // directly.
    std::deque<std::function<void(frmSelectEntry&)>> PickerActions;
    std::deque<std::string> FolderAnswers;
    std::vector<std::string> Prompts;  // input box and value editor prompts, in order
    std::vector<std::string> EditorInitialTexts;
    std::vector<std::string> FolderTitles;
    std::vector<std::string> Navigations;
    int Refreshes = 0;
    int SplashShows = 0, SplashRepaints = 0, SplashUnloads = 0;
    std::vector<std::string> CounterTexts;  // lblCounter at every repaint
    std::vector<std::string> ListRows;
    // Stays -1 until the first ListSelectionChanged.
    int ListSelection = -1;

    MsgResult MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) override
    {
        // Recorded before the answer is looked up, so a question that throws still shows in
        // Messages.
        Messages.push_back({text, buttons, icon, title});
        // A plain OK box has only one outcome and takes nothing from the script. With one queued
        // answer, an OK box followed by a YesNo box leaves that answer for the second.
        if (buttons == MsgButtons::OK)
            return MsgResult::OK;
        if (MsgAnswers.empty())
            throw std::runtime_error("unexpected question: " + text);
        MsgResult r = MsgAnswers.front();
        MsgAnswers.pop_front();
        return r;
    }
    // Questions with buttons of their own: what was asked, and the answers (button indices).
    struct Question {
        std::string Text;
        std::vector<std::string> Buttons;
        int Default;
    };
    std::vector<Question> Questions;
    std::deque<int> ButtonAnswers;
    // The title and the last argument are ignored. The queued index is returned as it stands,
    // without being compared with the number of buttons, so the test must choose one that fits.
    int AskButtons(const std::string& text, const std::string&, const std::vector<std::string>& buttons,
                   int defaultButton, int) override
    {
        Questions.push_back({text, buttons, defaultButton});
        if (ButtonAnswers.empty())
            throw std::runtime_error("unexpected question: " + text);
        const int r = ButtonAnswers.front();
        ButtonAnswers.pop_front();
        return r;
    }
    std::optional<std::string> InputBox(const std::string& prompt, const std::string&,
                                        const std::string& defaultAnswer) override
    {
        Prompts.push_back(prompt);
        InputDefaults.push_back(defaultAnswer);
        if (InputAnswers.empty())
            throw std::runtime_error("unexpected input box: " + prompt);
        auto r = InputAnswers.front();
        InputAnswers.pop_front();
        return r;
    }
    // Grows only with input boxes, while Prompts also grows with value editors. After one editor
    // and then one input box, the box's prompt is Prompts[1] but its default is InputDefaults[0].
    std::vector<std::string> InputDefaults;
    // Returns the scripted result with no check of its text, unlike the checked editor below.
    ValueEditorResult ShowValueEditor(const std::string& description, const std::string& initialText) override
    {
        Prompts.push_back(description);
        EditorInitialTexts.push_back(initialText);
        if (EditorAnswers.empty())
            throw std::runtime_error("unexpected value editor: " + description);
        auto r = EditorAnswers.front();
        EditorAnswers.pop_front();
        return r;
    }
    // The checked editor: records what it offers, then plays the answers as a user would:
    // an OK whose value the request does not confirm (the scripted answer to "Keep this
    // value anyway?" was No) goes on with the next answer, the dialog still open.
    struct EditorOffer {
        std::vector<ValueOption> Options;
        std::vector<std::string> Faults;  // Fault() of each typed answer
    };
    std::vector<EditorOffer> EditorOffers;
    // One call adds one prompt and one offer, however many answers it uses. If the first of two
    // queued answers is not confirmed and the second is, both are popped, the offer holds two
    // Faults entries and the second answer is returned. If the answers run out before one is
    // confirmed or aborted, the call throws.
    ValueEditorResult ShowCheckedValueEditor(ValueEditorRequest& request) override
    {
        Prompts.push_back(request.Description);
        EditorInitialTexts.push_back(request.InitialText);
        EditorOffers.push_back({request.Options, {}});
        for (;;) {
            if (EditorAnswers.empty())
                throw std::runtime_error("unexpected value editor: " + request.Description);
            auto r = EditorAnswers.front();
            EditorAnswers.pop_front();
            // An aborted answer closes the dialog at once, so its text is neither checked nor
            // added to Faults.
            if (r.Aborted)
                return r;
            // The fault is noted before ConfirmOK runs, so it is kept whether or not the value is
            // then confirmed.
            EditorOffers.back().Faults.push_back(request.Fault(r.Text));
            if (request.ConfirmOK(r.Text))
                return r;
        }
    }
    void ShowEntryPicker(frmSelectEntry& picker) override
    {
        if (PickerActions.empty())
            throw std::runtime_error("unexpected entry picker");
        auto action = PickerActions.front();
        // Removed before it runs, so an action that leads to another picker gets the next entry
        // and not itself again.
        PickerActions.pop_front();
        // Rows and selection are copied before the action can change them, so they show the picker
        // as it was opened.
        PickerRowsSeen.push_back(picker.Rows);
        PickerSelectionSeen.push_back(picker.ListIndex);
        action(picker);
    }
    std::vector<std::vector<std::string>> PickerRowsSeen;
    std::vector<int> PickerSelectionSeen;
    // Works like PickerActions, but nothing about the chooser is recorded; an action has to make
    // its own checks while it holds the form.
    std::deque<std::function<void(frmChooseStyle&)>> StyleChooserActions;
    void ShowStyleChooser(frmChooseStyle& chooser) override
    {
        if (StyleChooserActions.empty())
            throw std::runtime_error("unexpected style chooser");
        auto action = StyleChooserActions.front();
        StyleChooserActions.pop_front();
        action(chooser);
    }
    std::string BrowseForFolder(const std::string& title) override
    {
        FolderTitles.push_back(title);
        if (FolderAnswers.empty())
            throw std::runtime_error("unexpected folder dialog");
        auto r = FolderAnswers.front();
        FolderAnswers.pop_front();
        return r;
    }
    void SplashShow(const frmSplash&) override { ++SplashShows; }
    void SplashRepaint(const frmSplash& s) override
    {
        ++SplashRepaints;
        // Copies the text at each repaint, so counter values that are later overwritten on the
        // form can still be compared in order.
        CounterTexts.push_back(s.lblCounter);
    }
    void SplashUnload() override { ++SplashUnloads; }
    void ListRowsChanged(const std::vector<std::string>& rows) override { ListRows = rows; }
    void ListSelectionChanged(int row) override { ListSelection = row; }
    void ListRowChanged(int row, const std::string& text) override
    {
        // A row outside the current list changes no text but is still logged. With three rows, an
        // update for row 3 leaves ListRows alone and adds 3 to ChangedRows.
        if (row >= 0 && static_cast<std::size_t>(row) < ListRows.size())
            ListRows[static_cast<std::size_t>(row)] = text;
        ChangedRows.push_back(row);
    }
    std::vector<int> ChangedRows;
    std::vector<std::pair<int, int>> ShownElements;  // every ShownElementChanged
    void ShownElementChanged(int file, int element) override { ShownElements.emplace_back(file, element); }
    std::vector<std::string> MarkedRows;
    void MarkFieldRow(const std::string& editTarget) override { MarkedRows.push_back(editTarget); }
    // Only the latest state is kept; both are false until the first HistoryChanged.
    bool CanGoBack = false, CanGoForward = false;
    void HistoryChanged(bool back, bool forward) override
    {
        CanGoBack = back;
        CanGoForward = forward;
    }
    // One entry per search shown, including an empty one for a search without hits; the first
    // argument is not kept.
    std::vector<std::vector<FieldRef>> SearchResults;
    void ShowSearchResults(const std::string&, const std::vector<FieldRef>& hits) override { SearchResults.push_back(hits); }
    std::string StatusFile;
    // Stays -1 until a file is shown, which keeps that state apart from a file with zero elements.
    int StatusCount = -1;
    void StatusShownFile(const std::string& fileName, int elementCount) override
    {
        StatusFile = fileName;
        StatusCount = elementCount;
    }
    std::vector<std::string> StatusMessages;
    void StatusMessage(const std::string& text) override { StatusMessages.push_back(text); }
    void Navigate2(const std::string& url) override { Navigations.push_back(url); }
    void RefreshView() override { ++Refreshes; }

    // Texts of all message boxes, in order.
    std::vector<std::string> Texts() const
    {
        // Covers MsgBox calls only, both notices and questions; what AskButtons asked is found in
        // Questions.
        std::vector<std::string> t;
        for (const auto& m : Messages)
            t.push_back(m.Text);
        return t;
    }
};

} // namespace quelmar::test
