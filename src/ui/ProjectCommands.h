#pragma once

#include "model/ProjectRecord.h"
#include "projectfile/ProjectSession.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>

class QWidget;

namespace quillomat {

class Dialogs;

// How many projects the Recent Projects list keeps.
inline constexpr int kRecentProjectCount = 8;

// The Project menu's file commands for one window, over the window's record: New, Open,
// Save and Save As, opening a file given on the command line, dropped on the window or
// picked from Recent Projects, and the question before the window closes. An error that
// ends a command is shown in the application's error box. Projects opened or saved are
// remembered in the user's settings (QSettings) for Recent Projects and the file dialogs.
class ProjectCommands : public QObject
{
    Q_OBJECT

public:
    ProjectCommands(ProjectRecord& record, Dialogs& dialogs, QWidget* window);

    const ProjectSession& session() const { return m_session; }
    // True when the answers differ from those last saved, opened or started afresh.
    bool modified() const { return m_session.modified(m_record); }

    // New and Open return true when they replaced the record's answers.
    bool newProject();
    bool openProject();
    void save();
    void saveAs();
    // Opens `path` as Open Project would once a file is chosen, after the question about
    // unsaved changes. A path that names no file is refused with an error box.
    void openFile(const QString& path);
    // True when the window may close: the quit question answered Yes, or the unsaved
    // changes saved or discarded.
    bool confirmClose();

    // The projects opened or saved lately, newest first, as absolute paths.
    QStringList recentProjects() const;

signals:
    // New or Open replaced the record's answers: the fields must show them.
    void recordReplaced();
    // The current file, the untitled flag or the saved answers may have changed.
    void stateChanged();

private:
    // Runs one command, then remembers the current file and announces the new state. True
    // when the command replaced the record's answers.
    bool run(const std::function<bool()>& command);
    void remember(const std::filesystem::path& file);

    ProjectRecord& m_record;
    Dialogs& m_dialogs;
    QWidget* m_window;
    ProjectSession m_session;
};

} // namespace quillomat
