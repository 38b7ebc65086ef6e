/*
 * Builds the program's message boxes and file dialogs and implements SystemDialogs, which shows
 * them and turns the user's choice into a plain answer. The make functions only set a widget up
 * and hand over its ownership; the SystemDialogs methods run it with exec(), which blocks until it
 * is closed. Every message box gets its text through makeBox, so plain text and line breaks are
 * treated alike in all of them. Cancelling gives the answer that changes nothing: false, Cancel or
 * no value.
 */
#include "Dialogs.h"

#include "ui/CheckDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace quillomat {

namespace {

// Some of the program's texts break their lines with a lone CR; a Qt label breaks at LF only.
QString displayText(QString text)
{
    // The pairs must go first: otherwise the CR of "a\r\nb" would become a second line break and
    // leave an empty line between a and b.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

int execBox(BoxKind kind, QWidget* parent, const QString& caption, const QString& text)
{
    // The temporary owner lives until the end of this statement, so the box exists throughout
    // exec() and is destroyed before the result is returned. For standard buttons, exec() returns
    // the value of the one clicked.
    return makeBox(kind, parent, caption, text)->exec();
}

std::optional<QString> chosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, const QString& title, const QString& filter,
                                            const QString& initial)
{
    auto dialog = std::make_unique<QFileDialog>(parent, title, QString(), filter);
    // A full path in `initial` sets the dialog's folder as well as the name; an empty one leaves
    // Qt's starting folder.
    if (!initial.isEmpty())
        dialog->selectFile(initial);
    return dialog;
}

} // namespace

std::unique_ptr<QMessageBox> makeBox(BoxKind kind, QWidget* parent, const QString& caption, const QString& text)
{
    // These values describe a box with OK alone and no icon, which is what Message uses; each
    // other kind changes what differs.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    switch (kind) {
    case BoxKind::Question:
        icon = QMessageBox::Question;
        buttons = QMessageBox::Yes | QMessageBox::No;
        defaultButton = QMessageBox::Yes;
        break;
    case BoxKind::Confirm:
        icon = QMessageBox::Warning;
        buttons = QMessageBox::Yes | QMessageBox::No;
        // Confirm differs from Question in its default: Enter means No here, but Yes for a
        // Question.
        defaultButton = QMessageBox::No;
        break;
    case BoxKind::UnsavedChanges:
        icon = QMessageBox::Warning;
        buttons = QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
        defaultButton = QMessageBox::Save;
        break;
    case BoxKind::Message:
        break;
    case BoxKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case BoxKind::Error:
        icon = QMessageBox::Critical;
        break;
    }
    auto box = std::make_unique<QMessageBox>(icon, caption, displayText(text), buttons, parent);
    // Paths and the user's text go in as they are, never read as rich text, and can be
    // selected for copying.
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setDefaultButton(defaultButton);
    return box;
}

std::unique_ptr<QMessageBox> makeReplaceLettersBox(QWidget* parent, const QString& caption, const QString& text)
{
    auto box = makeBox(BoxKind::Warning, parent, caption, text);
    // Takes away the OK button that makeBox put in, leaving its icon, text format and line breaks
    // for the three buttons added below.
    box->setStandardButtons(QMessageBox::NoButton);
    QPushButton* replace = box->addButton(QObject::tr("&Replace"), QMessageBox::DestructiveRole);
    // The object names are more than labels: askToReplaceLetters tells the buttons apart by them,
    // so both places must change together.
    replace->setObjectName(QStringLiteral("replaceButton"));
    QPushButton* another = box->addButton(QObject::tr("C&hoose Another Folder..."), QMessageBox::ActionRole);
    another->setObjectName(QStringLiteral("chooseFolderButton"));
    QPushButton* cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Enter and Escape both lead to Cancel, so letters are replaced only when that button is
    // chosen on purpose.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    return box;
}

std::unique_ptr<QMessageBox> makeActionBox(QWidget* parent, const QString& caption, const QString& text,
                                           const QString& action)
{
    auto box = makeBox(BoxKind::Message, parent, caption, text);
    // Stands beside the OK button, which remains the default. With two such buttons Qt finds no
    // escape button by itself, and Escape would do nothing unless one were set.
    box->addButton(action, QMessageBox::ActionRole)->setObjectName(QStringLiteral("actionButton"));
    // Escape is OK, as in a box with OK alone.
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QFileDialog> makeOpenDialog(QWidget* parent, const QString& title, const QString& filter,
                                            const QString& initial)
{
    auto dialog = makeFileDialog(parent, title, filter, initial);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Makes the dialog accept only the name of a file that exists.
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

std::unique_ptr<QFileDialog> makeSaveDialog(QWidget* parent, const QString& title, const QString& filter,
                                            const QString& initial)
{
    auto dialog = makeFileDialog(parent, title, filter, initial);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the user type a name that does not exist yet. The question about replacing is
    // left to the caller, as ProjectSession::saveAs asks it once the final name is known.
    dialog->setFileMode(QFileDialog::AnyFile);
    // The command adds ".prj" by its own rule (no default suffix here) and overwrites without asking.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    return dialog;
}

bool SystemDialogs::question(QWidget* parent, const QString& caption, const QString& text)
{
    return execBox(BoxKind::Question, parent, caption, text) == QMessageBox::Yes;
}

bool SystemDialogs::confirm(QWidget* parent, const QString& caption, const QString& text)
{
    return execBox(BoxKind::Confirm, parent, caption, text) == QMessageBox::Yes;
}

UnsavedChoice SystemDialogs::askToSaveChanges(QWidget* parent, const QString& caption, const QString& text)
{
    switch (execBox(BoxKind::UnsavedChanges, parent, caption, text)) {
    case QMessageBox::Save:
        return UnsavedChoice::Save;
    case QMessageBox::Discard:
        return UnsavedChoice::Discard;
    // Covers Cancel, Escape and closing the window, so no unclear answer discards anything.
    default:
        return UnsavedChoice::Cancel;
    }
}

ReplaceLettersChoice SystemDialogs::askToReplaceLetters(QWidget* parent, const QString& caption, const QString& text)
{
    const auto box = makeReplaceLettersBox(parent, caption, text);
    box->exec();
    // Buttons with a text of their own have no standard value for exec() to return, so the clicked
    // button is asked for. The box is held in a variable because the button belongs to it and must
    // still exist here.
    const QString chosen = box->clickedButton() ? box->clickedButton()->objectName() : QString();
    if (chosen == QLatin1String("replaceButton"))
        return ReplaceLettersChoice::Replace;
    if (chosen == QLatin1String("chooseFolderButton"))
        return ReplaceLettersChoice::ChooseAnotherFolder;
    return ReplaceLettersChoice::Cancel;
}

void SystemDialogs::message(QWidget* parent, const QString& caption, const QString& text)
{
    execBox(BoxKind::Message, parent, caption, text);
}

bool SystemDialogs::messageWithAction(QWidget* parent, const QString& caption, const QString& text,
                                      const QString& action)
{
    const auto box = makeActionBox(parent, caption, text, action);
    box->exec();
    return box->clickedButton() && box->clickedButton()->objectName() == QLatin1String("actionButton");
}

void SystemDialogs::warning(QWidget* parent, const QString& caption, const QString& text)
{
    execBox(BoxKind::Warning, parent, caption, text);
}

void SystemDialogs::error(QWidget* parent, const QString& caption, const QString& text)
{
    execBox(BoxKind::Error, parent, caption, text);
}

std::optional<QString> SystemDialogs::openFileName(QWidget* parent, const QString& title, const QString& filter,
                                                   const QString& initial)
{
    // The dialog is a temporary that lasts until chosenFile has returned, and the path comes back
    // as a copy.
    return chosenFile(*makeOpenDialog(parent, title, filter, initial));
}

std::optional<QString> SystemDialogs::saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                                   const QString& initial)
{
    // The dialog only offers existing folders, but a typed name can still name a missing
    // one: say so and ask again, as a system dialog would.
    QString offered = initial;
    for (;;) {
        const std::optional<QString> chosen = chosenFile(*makeSaveDialog(parent, title, filter, offered));
        // Ends on a cancelled dialog as well as on a usable folder. If "/work/new/a.prj" is typed
        // and "/work/new" is missing, the warning names that folder and the next dialog starts
        // from the typed path, so the user can correct it.
        if (!chosen || QFileInfo(*chosen).absoluteDir().exists())
            return chosen;
        execBox(BoxKind::Warning, parent, title,
                QObject::tr("The folder \"%1\" does not exist.")
                    .arg(QDir::toNativeSeparators(QFileInfo(*chosen).absolutePath())));
        offered = *chosen;
    }
}

std::optional<QString> SystemDialogs::existingFolder(QWidget* parent, const QString& title, const QString& start)
{
    // A start that is missing or is a file is dropped, and Qt chooses where to begin.
    const QString startFolder = QFileInfo(start).isDir() ? start : QString();
    const QString folder = QFileDialog::getExistingDirectory(parent, title, startFolder, QFileDialog::ShowDirsOnly);
    // Qt reports a cancelled folder dialog as an empty string.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

bool SystemDialogs::openUrl(const QUrl& url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // QDesktopServices hands the address to xdg-open and reports success once that started,
    // even when it then finds no browser or file manager. Its exit status says more: wait a
    // moment for it; one still running by then has started something.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Without xdg-open there is no exit status to look at, so Qt's own answer has to do.
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    // Allocated with the application as parent because the opener may outlive this call; a
    // QProcess destroyed here would kill it. It deletes itself once finished, but only from the
    // event loop, so its exit status can still be read below.
    auto* process = new QProcess(QCoreApplication::instance());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The address is passed as one argument without a shell, so characters such as "&" in it have
    // no special meaning.
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
    if (!process->waitForStarted()) {
        // A process that failed to start never emits finished, so the connection above would not
        // delete it.
        process->deleteLater();
        return false;
    }
    constexpr int kOpenerWaitMs = 1500;
    // The window is blocked for at most 1500 ms here. An opener that ends with exit code 0 after
    // 200 ms gives true, one that ends with 3 gives false, and one still running at 1500 ms counts
    // as success.
    if (!process->waitForFinished(kOpenerWaitMs))
        return true;
    return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
#else
    return QDesktopServices::openUrl(url);
#endif
}

CheckAnswer SystemDialogs::checkFindings(QWidget* parent, const std::vector<Finding>& findings)
{
    CheckDialog dialog(findings, parent);
    dialog.exec();
    // Closing the dialog with Escape stores nothing, so the answer is then the one it started
    // with.
    return dialog.answer();
}

} // namespace quillomat
