#pragma once

#include "generation/GenerationRun.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QProgressBar;

namespace quillomat {

// Disables a window for its own lifetime and enables it again when it goes, whichever
// way the scope that holds it is left.
class WindowDisabler
{
public:
    explicit WindowDisabler(QWidget* window);
    ~WindowDisabler();
    WindowDisabler(const WindowDisabler&) = delete;
    WindowDisabler& operator=(const WindowDisabler&) = delete;

private:
    QPointer<QWidget> m_window;
};

// The progress window of one generation run, owned by the main window. started()
// disables the main window and shows this one (not modal), progress() moves the bar and
// lets it repaint, finished() hides it and enables the main window again.
class TProgressForm : public QDialog, public RunObserver
{
    Q_OBJECT

public:
    explicit TProgressForm(QWidget* mainWindow);
    ~TProgressForm() override;

    void started(int templateCount) override;
    void progress(int percent) override;
    void finished() override;

signals:
    // After the bar has moved to `percent` and repainted.
    void progressChanged(int percent);

protected:
    // Nothing closes it but the end of the run: a window manager may offer a close
    // command whatever the window asks for.
    void closeEvent(QCloseEvent* event) override;
    void reject() override {}

private:
    QProgressBar* m_bar;
    std::optional<WindowDisabler> m_mainWindowDisabled;
};

} // namespace quillomat
