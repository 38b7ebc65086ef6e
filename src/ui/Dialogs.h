#pragma once

#include "model/Catalogue.h"
#include "projectfile/ProjectSession.h"

#include <QString>
#include <QUrl>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace quillomat {

struct Finding;

// What the user chose in the check dialog: go back, produce the letters anyway, go to the
// question a finding concerns, or take a finding's suggested fix.
struct CheckAnswer
{
    enum class Action
    {
        GoBack,
        ProduceAnyway,
        GoTo,
        Fix
    };
    Action action = Action::GoBack;
    std::optional<Field> field{};     // GoTo and Fix
    std::optional<std::size_t> fix{}; // Fix: the index of the finding whose fix to take
};

// The answer to "Replace the letters in this folder?", asked before a run replaces letters
// that the window did not write. Escape is Cancel.
enum class ReplaceLettersChoice
{
    Replace,
    ChooseAnotherFolder,
    Cancel
};

// Every box, file dialog and shell request the wizard makes goes through here, so that
// tests answer from a script and never meet a real modal window or a browser.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // A question box with Yes and No, Yes the default, and a question icon; true for Yes.
    virtual bool question(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Before something replaces what cannot be had back: Yes and No, No the default, a
    // warning icon; true for Yes.
    virtual bool confirm(QWidget* parent, const QString& caption, const QString& text) = 0;
    // About unsaved changes: Save, Discard and Cancel, Save the default, a warning icon.
    virtual UnsavedChoice askToSaveChanges(QWidget* parent, const QString& caption, const QString& text) = 0;
    // Before a run replaces letters it did not write: Replace, Choose Another Folder and
    // Cancel, Cancel the default and the Escape button, a warning icon.
    virtual ReplaceLettersChoice askToReplaceLetters(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A plain message box with an OK button and no icon.
    virtual void message(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The same with a second button, `action`, beside OK; true when that button was pressed.
    virtual bool messageWithAction(QWidget* parent, const QString& caption, const QString& text,
                                   const QString& action) = 0;
    // A warning box: exclamation icon, OK button.
    virtual void warning(QWidget* parent, const QString& caption, const QString& text) = 0;
    // An error box: error icon, OK button.
    virtual void error(QWidget* parent, const QString& caption, const QString& text) = 0;

    // The open-file dialog: only an existing file can be chosen. `initial` is the name offered.
    // Nothing when cancelled.
    virtual std::optional<QString> openFileName(QWidget* parent, const QString& title, const QString& filter,
                                                const QString& initial) = 0;
    // The save-file dialog: an existing folder, no extension added, no overwrite question.
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                                const QString& initial) = 0;
    // The folder picker, starting at `start` when it names a folder. Nothing when cancelled.
    virtual std::optional<QString> existingFolder(QWidget* parent, const QString& title, const QString& start) = 0;

    // Asks the desktop to open a web address in the browser, or a folder (a file: address)
    // in its file manager. False when nothing could be started.
    virtual bool openUrl(const QUrl& url) = 0;

    // The check dialog (CheckDialog) listing what the check found before a run.
    virtual CheckAnswer checkFindings(QWidget* parent, const std::vector<Finding>& findings) = 0;
};

enum class BoxKind
{
    Question,
    Confirm,
    UnsavedChanges,
    Message,
    Warning,
    Error
};

// The box SystemDialogs shows for each kind, ready to exec(): its icon, buttons, default
// button and plain text with LF line breaks.
std::unique_ptr<QMessageBox> makeBox(BoxKind kind, QWidget* parent, const QString& caption, const QString& text);

// The box askToReplaceLetters shows (its buttons named replaceButton, chooseFolderButton and
// cancelButton), and the box messageWithAction shows (the action named actionButton; Escape
// is OK), ready to exec().
std::unique_ptr<QMessageBox> makeReplaceLettersBox(QWidget* parent, const QString& caption, const QString& text);
std::unique_ptr<QMessageBox> makeActionBox(QWidget* parent, const QString& caption, const QString& text,
                                           const QString& action);

// The file dialogs SystemDialogs shows, ready to exec(), with `initial` selected.
std::unique_ptr<QFileDialog> makeOpenDialog(QWidget* parent, const QString& title, const QString& filter,
                                            const QString& initial);
std::unique_ptr<QFileDialog> makeSaveDialog(QWidget* parent, const QString& title, const QString& filter,
                                            const QString& initial);

// The real boxes and dialogs: QMessageBox, QFileDialog and QDesktopServices.
class SystemDialogs : public Dialogs
{
public:
    bool question(QWidget* parent, const QString& caption, const QString& text) override;
    bool confirm(QWidget* parent, const QString& caption, const QString& text) override;
    UnsavedChoice askToSaveChanges(QWidget* parent, const QString& caption, const QString& text) override;
    ReplaceLettersChoice askToReplaceLetters(QWidget* parent, const QString& caption, const QString& text) override;
    void message(QWidget* parent, const QString& caption, const QString& text) override;
    bool messageWithAction(QWidget* parent, const QString& caption, const QString& text,
                           const QString& action) override;
    void warning(QWidget* parent, const QString& caption, const QString& text) override;
    void error(QWidget* parent, const QString& caption, const QString& text) override;
    std::optional<QString> openFileName(QWidget* parent, const QString& title, const QString& filter,
                                        const QString& initial) override;
    std::optional<QString> saveFileName(QWidget* parent, const QString& title, const QString& filter,
                                        const QString& initial) override;
    std::optional<QString> existingFolder(QWidget* parent, const QString& title, const QString& start) override;
    bool openUrl(const QUrl& url) override;
    CheckAnswer checkFindings(QWidget* parent, const std::vector<Finding>& findings) override;
};

} // namespace quillomat
