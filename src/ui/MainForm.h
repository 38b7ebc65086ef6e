#pragma once

#include "generation/AnswerContext.h"
#include "generation/GenerationRun.h"
#include "model/AnswerRules.h"
#include "model/ProjectRecord.h"
#include "ui/ProjectCommands.h"
#include "ui/WrittenLetters.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;

namespace quillomat {

class Dialogs;
class PreviewWindow;
class WizardPage;

// The wizard's main window. It owns the project record, which its pages edit directly;
// every command reads the record from here or writes it back. Boxes and dialogs go
// through `dialogs`, which must outlive the window.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    const ProjectRecord& record() const { return m_record; }
    const ProjectSession& session() const { return m_commands->session(); }

    // The program folder and template folder that generation runs use; the program's own
    // by default.
    void setRunSettings(RunSettings settings);

    // The commands of the buttons and menu items. Each shows the error box for an error
    // that ends it.
    void goToNextPage();
    void goToPreviousPage();
    void newProject();
    void openProject();
    // Opens a project file given on the command line or dropped on the window.
    void openProjectFile(const QString& path);
    void saveProject();
    void saveProjectAs();
    void produceLetters();
    void openProductAddress();
    void browseOutputFolder();
    // Opens the preview of one letter with the answers as they stand, or refreshes it.
    void showPreview();
    // Shows the page that asks for `field` and puts the focus into its field.
    void goToField(Field field);

    PreviewWindow* previewWindow() const;
    // Help > About Quillomat: the version, the license and the web address.
    void showAbout();

signals:
    // Emitted during a run, once the progress window's bar shows `percent`.
    void runProgress(int percent);

protected:
    void closeEvent(QCloseEvent* event) override;
    // The client area's size: the page control and the pages' lists follow it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A project file dropped on the window is opened as Open Project would.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    void buildPages();
    // Recent Projects, filled each time it opens from the user's settings.
    void fillRecentMenu();
    void buildButtons();
    // Sizes the window to its natural size or, on a smaller work area, to what fits there
    // (the pages then scroll), and places it inside the work area.
    void fitToScreen();
    void pageChanged(int index);
    // Chooses the sentences shown under the questions from the run's template folder.
    void loadAnswerContexts();
    void showRecord();
    void updateCaption();
    // The output folder field shows in grey, while it is empty, where the letters then go.
    void showLetterFolder();
    // An edit was undone because a project file cannot hold the answer it gave: says why,
    // under the field.
    void answerRefused(Field field, AnswerProblem problem);
    // Opens a web address in the browser or a folder in the file manager; says so when
    // nothing could be started.
    void openInDesktop(const QUrl& url);
    // The settings of the next run, once the check passed and the user agreed to replace any
    // letters this window did not write (or chose another folder); false when the run is off.
    bool settingsForRun(RunSettings& settings);
    // Runs one command; an error that ends it is shown in the application's error box.
    void runCommand(const std::function<void()>& command);

    Dialogs& m_dialogs;
    ProjectRecord m_record;
    ProjectCommands* m_commands;
    RunSettings m_runSettings;
    WrittenLetters m_writtenLetters;
    AnswerContexts m_contexts;

    QMenu* m_recentMenu = nullptr;
    QScrollArea* m_scroller = nullptr;
    QWidget* m_client = nullptr;
    QTabWidget* m_pageControl = nullptr;
    std::array<WizardPage*, kPageCount> m_pages{};
    QPushButton* m_btnPrev = nullptr;
    QPushButton* m_btnNext = nullptr;
    QPushButton* m_btnExit = nullptr;
    QPointer<PreviewWindow> m_preview;
    QLabel* m_refusalNote = nullptr;
};

} // namespace quillomat
