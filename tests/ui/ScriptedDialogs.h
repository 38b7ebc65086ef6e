#pragma once

// Dialogs for the window tests: answers come from queues set up by the test, and every
// box and dialog the window asks for is noted with what it showed. A request that finds
// its queue empty is noted as unexpected and answered No / Cancel.

#include "ui/CheckDialog.h"
#include "ui/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace quillomat::test {

class ScriptedDialogs : public Dialogs
{
public:
    enum class Kind
    {
        Question,
        Confirm,
        Unsaved,
        ReplaceLetters,
        Message,
        Warning,
        Error,
        OpenFile,
        SaveFile,
        Folder
    };

    struct Shown
    {
        Kind kind;
        QString caption; // the box's caption or the dialog's title
        QString text;    // the box's text; for a dialog the name or folder it offered
        QString filter;  // file dialogs only; for a message with an action, the action's button
    };

    QQueue<bool> answers;                        // question and confirm boxes: true for Yes
    QQueue<UnsavedChoice> unsavedChoices;        // questions about unsaved changes
    QQueue<ReplaceLettersChoice> replaceChoices; // before a run replaces letters the window did not write
    QQueue<bool> actionsPressed;                 // messages with an action button: true to press it, else OK
    bool desktopOpensUrls = true;                // what openUrl answers
    QQueue<std::optional<QString>> fileNames;    // open and save dialogs: nothing for Cancel
    QQueue<std::optional<QString>> folders;      // the folder picker: nothing for Cancel
    QList<Shown> shown;
    // The check dialog: answers from the queue, Produce Anyway when it is empty (as a run
    // went before the check existed); each time, the lines it showed.
    QQueue<CheckAnswer> checkAnswers;
    QList<QStringList> checks;
    QList<QUrl> openedUrls;
    QStringList unexpected;
    // Called whenever a box is shown, with the box; tests look at the window from here.
    std::function<void(const Shown&)> onBox;

    bool question(QWidget*, const QString& caption, const QString& text) override
    {
        note({Kind::Question, caption, text, {}});
        if (answers.isEmpty()) {
            unexpected << QStringLiteral("question: ") + text;
            return false;
        }
        return answers.dequeue();
    }

    bool confirm(QWidget*, const QString& caption, const QString& text) override
    {
        note({Kind::Confirm, caption, text, {}});
        if (answers.isEmpty()) {
            unexpected << QStringLiteral("confirm: ") + text;
            return false;
        }
        return answers.dequeue();
    }

    UnsavedChoice askToSaveChanges(QWidget*, const QString& caption, const QString& text) override
    {
        note({Kind::Unsaved, caption, text, {}});
        if (unsavedChoices.isEmpty()) {
            unexpected << QStringLiteral("unsaved changes: ") + text;
            return UnsavedChoice::Cancel;
        }
        return unsavedChoices.dequeue();
    }

    ReplaceLettersChoice askToReplaceLetters(QWidget*, const QString& caption, const QString& text) override
    {
        note({Kind::ReplaceLetters, caption, text, {}});
        if (replaceChoices.isEmpty()) {
            unexpected << QStringLiteral("replace letters: ") + text;
            return ReplaceLettersChoice::Cancel;
        }
        return replaceChoices.dequeue();
    }

    void message(QWidget*, const QString& caption, const QString& text) override
    {
        note({Kind::Message, caption, text, {}});
    }

    bool messageWithAction(QWidget*, const QString& caption, const QString& text, const QString& action) override
    {
        note({Kind::Message, caption, text, action});
        return !actionsPressed.isEmpty() && actionsPressed.dequeue();
    }

    void warning(QWidget*, const QString& caption, const QString& text) override
    {
        note({Kind::Warning, caption, text, {}});
    }

    void error(QWidget*, const QString& caption, const QString& text) override
    {
        note({Kind::Error, caption, text, {}});
    }

    std::optional<QString> openFileName(QWidget*, const QString& title, const QString& filter,
                                        const QString& initial) override
    {
        note({Kind::OpenFile, title, initial, filter});
        return next(fileNames, QStringLiteral("open dialog"));
    }

    std::optional<QString> saveFileName(QWidget*, const QString& title, const QString& filter,
                                        const QString& initial) override
    {
        note({Kind::SaveFile, title, initial, filter});
        return next(fileNames, QStringLiteral("save dialog"));
    }

    std::optional<QString> existingFolder(QWidget*, const QString& title, const QString& start) override
    {
        note({Kind::Folder, title, start, {}});
        return next(folders, QStringLiteral("folder picker"));
    }

    bool openUrl(const QUrl& url) override
    {
        openedUrls << url;
        return desktopOpensUrls;
    }

    CheckAnswer checkFindings(QWidget*, const std::vector<Finding>& findings) override
    {
        QStringList lines;
        for (const CheckLine& line : checkLines(findings))
            lines << line.text;
        checks << lines;
        if (checkAnswers.isEmpty())
            return {CheckAnswer::Action::ProduceAnyway, std::nullopt};
        return checkAnswers.dequeue();
    }

    // The boxes and dialogs shown so far, of one kind.
    QList<Shown> shownOf(Kind kind) const
    {
        QList<Shown> result;
        for (const Shown& box : shown) {
            if (box.kind == kind)
                result << box;
        }
        return result;
    }

    // Empty when every scripted answer was used and nothing unexpected was asked.
    QString leftOver() const
    {
        QStringList problems = unexpected;
        if (!answers.isEmpty())
            problems << QStringLiteral("%1 question answers left").arg(answers.size());
        if (!unsavedChoices.isEmpty())
            problems << QStringLiteral("%1 unsaved-changes answers left").arg(unsavedChoices.size());
        if (!replaceChoices.isEmpty())
            problems << QStringLiteral("%1 replace-letters answers left").arg(replaceChoices.size());
        if (!actionsPressed.isEmpty())
            problems << QStringLiteral("%1 action buttons left unpressed").arg(actionsPressed.size());
        if (!fileNames.isEmpty())
            problems << QStringLiteral("%1 file names left").arg(fileNames.size());
        if (!folders.isEmpty())
            problems << QStringLiteral("%1 folders left").arg(folders.size());
        if (!checkAnswers.isEmpty())
            problems << QStringLiteral("%1 check answers left").arg(checkAnswers.size());
        return problems.join(QStringLiteral("; "));
    }

private:
    void note(const Shown& box)
    {
        shown << box;
        if (onBox)
            onBox(box);
    }

    std::optional<QString> next(QQueue<std::optional<QString>>& queue, const QString& what)
    {
        if (queue.isEmpty()) {
            unexpected << what;
            return std::nullopt;
        }
        return queue.dequeue();
    }
};

} // namespace quillomat::test
