#include "ProgressForm.h"

#include "ui/Application.h"
#include "ui/Pictures.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace quillomat {

WindowDisabler::WindowDisabler(QWidget* window) : m_window(window)
{
    if (m_window)
        m_window->setEnabled(false);
}

WindowDisabler::~WindowDisabler()
{
    if (m_window)
        m_window->setEnabled(true);
}

TProgressForm::TProgressForm(QWidget* mainWindow)
    // A caption but neither a system menu nor any title-bar button: the user cannot close it.
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(tr("Please wait..."));
    setFont(wizardFont());
    setFixedSize(476, 92);
    setModal(false);

    auto* pictureLabel = new QLabel(this);
    pictureLabel->setObjectName(QStringLiteral("progressPicture"));
    pictureLabel->setGeometry(QRect(QPoint(8, 8), kPagePictureSize));
    pictureLabel->setPixmap(picture(QStringLiteral("progress"), kPagePictureSize));

    auto* label = new QLabel(tr("Processing sales letters..."), this);
    label->setObjectName(QStringLiteral("progressLabel"));
    label->move(88, 14);
    label->adjustSize();

    m_bar->setObjectName(QStringLiteral("PBar"));
    m_bar->setGeometry(88, 30, 377, 49);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
}

TProgressForm::~TProgressForm() = default;

void TProgressForm::started(int)
{
    m_mainWindowDisabled.emplace(parentWidget());
    // Disabling the main window disables the windows it owns; this one must stay live.
    setEnabled(true);
    if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressForm::progress(int percent)
{
    m_bar->setValue(percent);
    // The one place the event loop runs inside a command: the bar repaints, and the
    // disabled main window takes no input meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    emit progressChanged(percent);
}

void TProgressForm::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void TProgressForm::finished()
{
    hide();
    m_mainWindowDisabled.reset();
}

} // namespace quillomat
