#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "user_interface.h"

namespace quelmar::shell {

class frmSplashWindow;

// The modal parts of the user interface with Qt: message and input boxes, the value editor,
// the entry picker, the style chooser, the folder dialog and the splash window. The main
// window adds the list and the view.
class QtUserInterface : public IUserInterface {
public:
    QtUserInterface();
    ~QtUserInterface() override;

    // The window dialogs open over; none for dialogs of their own.
    void SetOwner(QWidget* owner) { owner_ = owner; }

    MsgResult MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title) override;
    int AskButtons(const std::string& text, const std::string& title, const std::vector<std::string>& buttons,
                   int defaultButton, int escapeButton) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultAnswer) override;
    ValueEditorResult ShowValueEditor(const std::string& description, const std::string& initialText) override;
    ValueEditorResult ShowCheckedValueEditor(ValueEditorRequest& request) override;
    void ShowEntryPicker(frmSelectEntry& picker) override;
    std::string BrowseForFolder(const std::string& title) override;
    void ShowStyleChooser(frmChooseStyle& chooser) override;

    void SplashShow(const frmSplash& splash) override;
    void SplashRepaint(const frmSplash& splash) override;
    void SplashUnload() override;
    void DoEvents() override;

    frmSplashWindow* Splash() const { return splash_.get(); }

protected:
    QWidget* owner() const { return owner_; }

private:
    QPointer<QWidget> owner_;
    std::unique_ptr<frmSplashWindow> splash_;  // a top-level window: no Qt parent owns it
};

} // namespace quelmar::shell
