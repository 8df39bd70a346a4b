// quelmar-viewer: the desktop program.
#include <iostream>
#include <new>
#include <string>

#include <QApplication>
#include <QFile>

#include "form1.h"
#include "dialogs.h"
#include "messages.h"
#include "program_dir.h"
#include "text/vb_error.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::string programDir;
    std::string commandLine;
    // Qt has taken its own options; what is left is ours.
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--program-dir")) {
            if (i + 1 >= args.size()) {
                std::cerr << "quelmar-viewer: --program-dir needs a folder\n";
                return 2;
            }
            // Taking the folder advances i, so it isn't read again as part of the command line;
            // when the option is repeated, the last folder wins.
            programDir = QFile::encodeName(args[++i]).toStdString();
            continue;
        }
        // The remaining arguments become one string with single spaces between them: a, b and c
        // give "a b c", and none leaves it empty.
        if (!commandLine.empty())
            commandLine += ' ';
        commandLine += QFile::encodeName(args[i]).toStdString();
    }
    programDir = quelmar::shell::ResolveProgramDir(programDir);
    if (!quelmar::shell::IsFolder(programDir)) {
        std::cerr << "quelmar-viewer: the program folder does not exist: " << programDir << "\n";
        return 2;
    }

    quelmar::shell::Form1 form(programDir, commandLine);
    try {
        // Loading runs before the event loop starts, so a quit asked for here can't end
        // app.exec(): it arrives as an exception whose code becomes the exit status.
        form.Load();
    } catch (const quelmar::QuitProgram& quit) {
        return quit.Code;
    } catch (const std::bad_alloc&) {
        quelmar::shell::ShowMessageBox(nullptr, quelmar::msg::NotEnoughMemory, quelmar::MsgButtons::OK,
                                       quelmar::MsgIcon::Critical, quelmar::msg::ProgramTitle);
        return 2;
    }
    form.ShowLoaded();
    return app.exec();
}
