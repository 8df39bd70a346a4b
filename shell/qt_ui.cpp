#include "qt_ui.h"

#include <QMessageBox>
#include <QPushButton>

#include <QCoreApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QWindow>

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

int QtUserInterface::AskButtons(const std::string& text, const std::string& title,
                                const std::vector<std::string>& buttons, int defaultButton, int escapeButton)
{
    if (QuitRequested())
        return escapeButton;
    QMessageBox box(owner_);
    box.setObjectName(QStringLiteral("AskButtons"));
    box.setWindowTitle(DisplayText(title));
    box.setText(DisplayText(text));
    box.setIcon(QMessageBox::Question);
    std::vector<QPushButton*> made;
    for (const auto& caption : buttons)
        made.push_back(box.addButton(DisplayText(caption), QMessageBox::ActionRole));
    if (defaultButton >= 0 && static_cast<std::size_t>(defaultButton) < made.size())
        box.setDefaultButton(made[static_cast<std::size_t>(defaultButton)]);
    if (escapeButton >= 0 && static_cast<std::size_t>(escapeButton) < made.size())
        box.setEscapeButton(made[static_cast<std::size_t>(escapeButton)]);
    box.exec();
    for (std::size_t b = 0; b < made.size(); ++b)
        if (box.clickedButton() == made[b])
            return static_cast<int>(b);
    return escapeButton;
}

namespace {
// The window manager's icon and buttons beside a title, with a margin: about 160 px at 96 dpi.
constexpr int kTitleFrameRoom = 160;
} // namespace

std::optional<std::string> QtUserInterface::InputBox(const std::string& prompt, const std::string& title,
                                                     const std::string& defaultAnswer)
{
    QInputDialog box(owner_);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(DisplayText(title));
    // Qt sizes the box to its prompt alone; a window manager then cuts a longer title
    // ("Search in all files") to a few letters. Room for the title and the frame's buttons.
    box.setLabelText(DisplayText(prompt));
    box.setTextValue(FromCp1252(defaultAnswer));
    if (auto* edit = box.findChild<QLineEdit*>())  // the box's layout sizes it to its controls
        edit->setMinimumWidth(QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + kTitleFrameRoom);
    for (;;) {
        if (box.exec() != QDialog::Accepted)
            return std::nullopt;
        QString refused;
        if (auto bytes = ToCp1252(box.textValue(), &refused))
            return bytes;
        TellNotWindows1252(&box, refused);
    }
}

namespace {
ValueEditorResult runEditor(frmEdit& dialog)
{
    dialog.exec();
    ValueEditorResult result;
    result.Aborted = dialog.Aborted;
    if (!dialog.Aborted)
        result.Text = dialog.Result;
    return result;
}
} // namespace

ValueEditorResult QtUserInterface::ShowValueEditor(const std::string& description, const std::string& initialText)
{
    frmEdit dialog(owner_, description, initialText);
    return runEditor(dialog);
}

ValueEditorResult QtUserInterface::ShowCheckedValueEditor(ValueEditorRequest& request)
{
    frmEdit dialog(owner_, request);
    return runEditor(dialog);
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
        QFileDialog::getExistingDirectory(owner_, DisplayTitle(title), QString(), QFileDialog::ShowDirsOnly);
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
    // Over a shown main window (the link check) the window manager keeps the splash above it.
    if (owner_ && owner_->isVisible() && owner_->windowHandle()) {
        splash_->winId();
        splash_->windowHandle()->setTransientParent(owner_->windowHandle());
    }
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
