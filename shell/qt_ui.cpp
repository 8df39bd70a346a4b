#include "qt_ui.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>

#include "app/style_chooser.h"
#include "dialogs.h"
#include "editing/entry_picker.h"
#include "win1252.h"

namespace quelmar::shell {

QtUserInterface::QtUserInterface() = default;
QtUserInterface::~QtUserInterface() = default;

MsgResult QtUserInterface::MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon, const std::string& title)
{
    return ShowMessageBox(owner_, text, buttons, icon, title);
}

std::optional<std::string> QtUserInterface::InputBox(const std::string& prompt, const std::string& title,
                                                     const std::string& defaultAnswer)
{
    QInputDialog box(owner_);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(DisplayText(title));
    box.setLabelText(DisplayText(prompt));
    box.setTextValue(FromCp1252(defaultAnswer));
    for (;;) {
        if (box.exec() != QDialog::Accepted)
            return std::nullopt;
        QString refused;
        if (auto bytes = ToCp1252(box.textValue(), &refused))
            return bytes;
        TellNotWindows1252(&box, refused);
    }
}

ValueEditorResult QtUserInterface::ShowValueEditor(const std::string& description, const std::string& initialText)
{
    frmEdit dialog(owner_, description, initialText);
    dialog.exec();
    ValueEditorResult result;
    result.Aborted = dialog.Aborted;
    if (!dialog.Aborted)
        result.Text = dialog.Result;
    return result;
}

void QtUserInterface::ShowEntryPicker(frmSelectEntry& picker)
{
    frmSelectEntryDialog dialog(owner_, picker);
    dialog.exec();
    // However the window went, the core's picker is hidden when the modal wait ends.
    picker.Hidden = true;
}

std::string QtUserInterface::BrowseForFolder(const std::string& title)
{
    const QString folder =
        QFileDialog::getExistingDirectory(owner_, DisplayText(title), QString(), QFileDialog::ShowDirsOnly);
    return folder.isEmpty() ? std::string() : PathFromQt(folder);
}

void QtUserInterface::ShowStyleChooser(frmChooseStyle& chooser)
{
    frmChooseStyleDialog dialog(owner_, chooser);
    dialog.exec();
    chooser.Hidden = true;
}

void QtUserInterface::SplashShow(const frmSplash& splash)
{
    if (!splash_)
        splash_ = std::make_unique<frmSplashWindow>();
    splash_->ShowSplash(splash);
}

void QtUserInterface::SplashRepaint(const frmSplash& splash)
{
    if (splash_)
        splash_->RepaintSplash(splash);
}

void QtUserInterface::SplashUnload() { splash_.reset(); }

void QtUserInterface::DoEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

} // namespace quelmar::shell
