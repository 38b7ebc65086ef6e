/*
 * Carries out the New, Open, Save and close commands of a window by joining a project session to
 * the window's dialogs. Each command builds a short-lived prompts object and hands it to the
 * session with the record; the session calls back through it when it needs a file name or a
 * decision. New, Open and both saves go through run(), which guards against errors, updates the
 * stored settings and then emits the signals. Closing has its own guarded path, because its answer
 * is whether to close, not whether the record was replaced.
 */
#include "ProjectCommands.h"

#include "messages/Messages.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/QtText.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QWidget>

namespace quillomat {

namespace {

// Changing either key orphans the list or folder that users already have stored.
const QString kRecentKey = QStringLiteral("recentProjects");
const QString kLastFolderKey = QStringLiteral("lastFolder");

// Going through UTF-16 keeps characters that the system's 8-bit code page may lack; fromPath() is
// the way back.
std::filesystem::path toPath(const QString& text)
{
    return std::filesystem::path(text.toStdU16String());
}

// How the boxes name a command, in their captions.
QString commandCaption(SessionCommand command)
{
    switch (command) {
    case SessionCommand::NewProject:
        return QObject::tr("New Project");
    case SessionCommand::OpenProject:
        return QObject::tr("Open Project");
    case SessionCommand::Quit:
        return QObject::tr("Quit");
    }
    return {};
}

QString projectFilter()
{
    return QObject::tr("Projects (*.prj)");
}

// The project commands' questions and file dialogs, answered through the window's dialogs.
// A dialog offers the name last chosen in it; before the first choice it starts in the
// current project's folder, else in the folder last used in any run of the program.
class WindowPrompts : public SessionPrompts
{
public:
    WindowPrompts(Dialogs& dialogs, QWidget* parent, const ProjectSession& session)
        : m_dialogs(dialogs), m_parent(parent), m_session(session)
    {
    }

    std::optional<std::filesystem::path> chooseFileToOpen(const std::filesystem::path& lastChosen) override
    {
        const auto chosen =
            m_dialogs.openFileName(m_parent, QObject::tr("Open Project"), projectFilter(), offered(lastChosen));
        return chosen ? std::optional(toPath(*chosen)) : std::nullopt;
    }

    std::optional<std::filesystem::path> chooseFileToSave(const std::filesystem::path& lastChosen) override
    {
        const auto chosen =
            m_dialogs.saveFileName(m_parent, QObject::tr("Save Project"), projectFilter(), offered(lastChosen));
        return chosen ? std::optional(toPath(*chosen)) : std::nullopt;
    }

    // The failure text is in the system's 8-bit encoding, so qstr(), which expects UTF-8, would
    // garble its accented letters.
    void saveFailed(const FileError& error) override
    {
        const std::string text = saveFailureText(error);
        m_dialogs.warning(m_parent, QObject::tr("Warning"),
                          QString::fromLocal8Bit(text.data(), qsizetype(text.size())));
    }

    UnsavedChoice askToSaveChanges(SessionCommand command, const std::filesystem::path& currentFile) override
    {
        // An empty path means the project has no file yet, so the question uses a phrase without
        // quotes in place of a file name.
        const QString project = currentFile.empty() ? QObject::tr("the untitled project")
                                                    : QStringLiteral("\"%1\"").arg(fromPath(currentFile.filename()));
        return m_dialogs.askToSaveChanges(m_parent, commandCaption(command),
                                          QObject::tr("Do you want to save the changes to %1?\n"
                                                      "Your changes will be lost if you don't save them.")
                                              .arg(project));
    }

    bool confirmReplace(const std::filesystem::path& path) override
    {
        return m_dialogs.confirm(m_parent, QObject::tr("Save Project"),
                                 QObject::tr("\"%1\" already exists.\nDo you want to replace it?")
                                     .arg(QDir::toNativeSeparators(fromPath(path))));
    }

private:
    // Where a file dialog starts. The trailing slash marks a folder with no file name: with
    // /work/a.prj open and nothing chosen before, the result is "/work/".
    QString offered(const std::filesystem::path& lastChosen) const
    {
        if (!lastChosen.empty())
            return fromPath(lastChosen);
        if (!m_session.untitled())
            return QFileInfo(fromPath(m_session.currentFile())).absolutePath() + QLatin1Char('/');
        // The stored folder may have been deleted or unmounted since, so it is offered only if it
        // is still a directory.
        const QString folder = QSettings().value(kLastFolderKey).toString();
        return folder.isEmpty() || !QFileInfo(folder).isDir() ? QString() : folder + QLatin1Char('/');
    }

    Dialogs& m_dialogs;
    QWidget* m_parent;
    const ProjectSession& m_session;
};

} // namespace

// The window is the QObject parent and deletes this object with itself; the record and the dialogs
// are held by reference and must outlive it.
ProjectCommands::ProjectCommands(ProjectRecord& record, Dialogs& dialogs, QWidget* window)
    : QObject(window), m_record(record), m_dialogs(dialogs), m_window(window)
{
}

bool ProjectCommands::newProject()
{
    return run([this] {
        WindowPrompts prompts(m_dialogs, m_window, m_session);
        return m_session.newProject(m_record, prompts);
    });
}

bool ProjectCommands::openProject()
{
    return run([this] {
        WindowPrompts prompts(m_dialogs, m_window, m_session);
        return m_session.openProject(m_record, prompts);
    });
}

void ProjectCommands::save()
{
    run([this] {
        WindowPrompts prompts(m_dialogs, m_window, m_session);
        m_session.save(m_record, prompts);
        // Saving leaves the answers as they are, so false keeps run() from emitting
        // recordReplaced().
        return false;
    });
}

void ProjectCommands::saveAs()
{
    run([this] {
        WindowPrompts prompts(m_dialogs, m_window, m_session);
        m_session.saveAs(m_record, prompts);
        return false;
    });
}

void ProjectCommands::openFile(const QString& path)
{
    run([this, path] {
        // Checked before the session is called, so a bad path brings no question about unsaved
        // changes. Throwing inside run() lets the guard report it, and a relative path is resolved
        // against the working directory.
        const QFileInfo file(path);
        if (!file.isFile()) {
            // Worded as quillomat-cli words a project it cannot find.
            throw FileError(
                FileError::Kind::CannotOpen, toPath(QDir::toNativeSeparators(file.absoluteFilePath())),
                std::make_error_code(file.isDir() ? std::errc::is_a_directory : std::errc::no_such_file_or_directory));
        }
        WindowPrompts prompts(m_dialogs, m_window, m_session);
        return m_session.openFile(toPath(file.absoluteFilePath()), m_record, prompts);
    });
}

bool ProjectCommands::confirmClose()
{
    // Stays false if the guarded code throws, so a failed save keeps the window open.
    bool close = false;
    runGuarded(m_dialogs, m_window, [this, &close] {
        if (modified()) {
            WindowPrompts prompts(m_dialogs, m_window, m_session);
            close = m_session.settleUnsavedChanges(m_record, prompts, SessionCommand::Quit);
            // Settling may have saved the project, which changes its file or its modified state
            // even if the window then stays.
            emit stateChanged();
        } else {
            close = m_dialogs.question(m_window, commandCaption(SessionCommand::Quit),
                                       tr("Are you sure you want to exit the program? Changes to the current sales "
                                          "letter will not be saved!"));
        }
    });
    return close;
}

QStringList ProjectCommands::recentProjects() const
{
    return QSettings().value(kRecentKey).toStringList();
}

// If the command throws, the assignment never happens and replaced stays false, but the steps
// after the guard still run.
bool ProjectCommands::run(const std::function<bool()>& command)
{
    bool replaced = false;
    runGuarded(m_dialogs, m_window, [&] { replaced = command(); });
    // Tests the resulting state, not the command's success: cancelling Open on an unmodified,
    // named project just moves that project to the front again. A project with unsaved answers is
    // not recorded.
    if (!m_session.untitled() && !m_session.modified(m_record))
        remember(m_session.currentFile());
    // Emitted after remember(), so a slot that reads recentProjects() gets the updated list.
    if (replaced)
        emit recordReplaced();
    emit stateChanged();
    return replaced;
}

void ProjectCommands::remember(const std::filesystem::path& file)
{
    const QString path = QFileInfo(fromPath(file)).absoluteFilePath();
    QSettings settings;
    QStringList recent = settings.value(kRecentKey).toStringList();
    // Removing before prepending keeps a path from appearing twice. With eight entries, reopening
    // the fifth moves it to the front and leaves eight; a new path makes nine, and the oldest is
    // dropped.
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kRecentProjectCount)
        recent.removeLast();
    settings.setValue(kRecentKey, recent);
    settings.setValue(kLastFolderKey, QFileInfo(path).absolutePath());
}

} // namespace quillomat
