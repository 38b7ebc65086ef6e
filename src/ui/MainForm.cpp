#include "MainForm.h"

#include "generation/OutputFolder.h"
#include "messages/Messages.h"
#include "model/Catalogue.h"
#include "platform/FileSystem.h"
#include "ui/Application.h"
#include "ui/CheckDialog.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/Pictures.h"
#include "ui/PreviewWindow.h"
#include "ui/ProgressForm.h"
#include "ui/ProjectCommands.h"
#include "ui/QtText.h"
#include "ui/WizardPages.h"
#include "ui/WrittenLetters.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quillomat {

namespace {

constexpr int kClientWidth = 728;
constexpr int kClientHeight = 690;
constexpr int kButtonRowTop = 649; // the banner and the pages above, the button row below
constexpr int kLastPage = static_cast<int>(kPageCount) - 1;
// The pages take the rest of the client area between the banner and the button row: room for
// each question, its field and the line of the letters under it.
constexpr int kPageControlTop = kBannerSize.height() + 8;
constexpr QSize kPageControlSize(713, kButtonRowTop - kPageControlTop);

// The path of a chosen folder as the output folder field shows it: native separators
// and no separator at the end unless the folder is a root.
QString folderFieldText(const QString& folder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

// Tab padding chosen so that all twelve page captions fit on one row of the page control:
// a Qt tab bar scrolls rather than wrapping its tabs onto more rows.
class PageTabStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void setTabPadding(int padding) { m_padding = padding; }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TabBarTabHSpace && m_padding >= 0)
            return m_padding;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_padding = -1;
};

void setPadding(QTabBar* tabs, PageTabStyle* style, int padding)
{
    style->setTabPadding(padding);
    // Tells the bar that its style's measures changed, so that it lays its tabs out again.
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(tabs, &styleChange);
}

// The widest padding, up to the style's own, with which every tab fits into `width`.
void fitTabs(QTabBar* tabs, PageTabStyle* style, int width)
{
    constexpr int kNarrowest = 4;
    const int natural = style->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
    for (int padding = natural; padding >= kNarrowest; --padding) {
        setPadding(tabs, style, padding);
        if (tabs->sizeHint().width() <= width)
            return;
    }
}

} // namespace

TMainForm::TMainForm(Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_dialogs(dialogs), m_commands(new ProjectCommands(m_record, dialogs, this)),
      m_runSettings(defaultRunSettings())
{
    setObjectName(QStringLiteral("MainForm"));
    setFont(wizardFont());
    m_runSettings.untitledName = tr("Untitled").toStdString();

    // The banner and the pages sit in a scroll area that scrolls only when the screen's work
    // area is smaller than the window; the button row below it always stays in view.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_scroller = new QScrollArea(central);
    m_scroller->setObjectName(QStringLiteral("pageScroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setFocusPolicy(Qt::NoFocus);
    m_client = new QWidget;
    m_client->setObjectName(QStringLiteral("client"));
    // At least the laid-out size; a larger window gives the pages, and their lists, the rest.
    m_client->setMinimumSize(kClientWidth, kButtonRowTop);
    m_client->resize(kClientWidth, kButtonRowTop);
    m_client->installEventFilter(this);
    m_scroller->setWidgetResizable(true);
    m_scroller->setWidget(m_client);
    column->addWidget(m_scroller, 1);

    buildMenus();

    auto* banner = new QLabel(m_client);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setGeometry(QRect(QPoint(0, 0), kBannerSize));
    banner->setPixmap(picture(QStringLiteral("banner"), kBannerSize));

    // The reason an edit was refused, shown under its field until the next accepted edit or
    // page change; it never takes the focus.
    m_refusalNote = new QLabel(m_client);
    m_refusalNote->setObjectName(QStringLiteral("refusalNote"));
    m_refusalNote->setTextFormat(Qt::PlainText);
    m_refusalNote->setWordWrap(true);
    m_refusalNote->setFocusPolicy(Qt::NoFocus);
    m_refusalNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_refusalNote->setFrameShape(QFrame::Box);
    m_refusalNote->setMargin(3);
    m_refusalNote->setAutoFillBackground(true);
    QPalette notePalette = m_refusalNote->palette();
    notePalette.setColor(QPalette::Window, notePalette.color(QPalette::ToolTipBase));
    notePalette.setColor(QPalette::WindowText, notePalette.color(QPalette::ToolTipText));
    m_refusalNote->setPalette(notePalette);
    m_refusalNote->hide();

    // Created in keyboard tab order: the page control with its pages, then Quit, Go Back, Proceed.
    buildPages();
    buildButtons();
    loadAnswerContexts();

    fitToScreen();
    setAcceptDrops(true);

    connect(m_commands, &ProjectCommands::recordReplaced, this, &TMainForm::showRecord);
    // Letters written for the project shown until now are another project's from here on.
    connect(m_commands, &ProjectCommands::recordReplaced, this, [this] { m_writtenLetters.forget(); });
    connect(m_commands, &ProjectCommands::stateChanged, this, &TMainForm::updateCaption);
    updateCaption();
    pageChanged(m_pageControl->currentIndex());
}

TMainForm::~TMainForm() = default;

void TMainForm::setRunSettings(RunSettings settings)
{
    m_runSettings = std::move(settings);
    m_runSettings.untitledName = tr("Untitled").toStdString();
    showLetterFolder();
    loadAnswerContexts();
}

void TMainForm::loadAnswerContexts()
{
    // Read here, once for the folder: typing then only fills the chosen sentences.
    m_contexts = AnswerContexts(readTemplateTexts(m_runSettings.templateFolder), systemCodePage());
    for (WizardPage* page : m_pages)
        page->setAnswerContexts(&m_contexts);
}

void TMainForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    // Inside the window on every desktop, so that the client area stays as laid out.
    bar->setNativeMenuBar(false);

    const auto addItem = [this](QMenu* menu, const QString& caption, const char* name, void (TMainForm::*handler)(),
                                const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, handler);
    };

    QMenu* project = bar->addMenu(tr("&Project"));
    project->setObjectName(QStringLiteral("menuProject"));
    addItem(project, tr("&New Project..."), "actionNewProject", &TMainForm::newProject,
            QKeySequence(Qt::CTRL | Qt::Key_N));
    project->addSeparator();
    addItem(project, tr("&Open Project"), "actionOpenProject", &TMainForm::openProject,
            QKeySequence(Qt::CTRL | Qt::Key_O));
    m_recentMenu = project->addMenu(tr("&Recent Projects"));
    m_recentMenu->setObjectName(QStringLiteral("menuRecentProjects"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &TMainForm::fillRecentMenu);
    project->addSeparator();
    addItem(project, tr("&Save Current Project"), "actionSaveProject", &TMainForm::saveProject,
            QKeySequence(Qt::CTRL | Qt::Key_S));
    addItem(project, tr("Save Current Project &As..."), "actionSaveProjectAs", &TMainForm::saveProjectAs,
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    project->addSeparator();
    addItem(project, tr("&Prepare Letters"), "actionPrepareLetters", &TMainForm::produceLetters);
    addItem(project, tr("Pre&view a Letter..."), "actionPreview", &TMainForm::showPreview);
    project->addSeparator();
    QAction* exit = project->addAction(tr("E&xit"));
    exit->setObjectName(QStringLiteral("actionExit"));
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* help = bar->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    addItem(help, tr("&Contents"), "actionContents", &TMainForm::openProductAddress);
    addItem(help, tr("&Visit Website"), "actionVisitWebsite", &TMainForm::openProductAddress);
    help->addSeparator();
    addItem(help, tr("&About Quillomat"), "actionAbout", &TMainForm::showAbout);
    // Go Back and Proceed take B and N; the menus keep P (Project) and H (Help).
}

void TMainForm::fillRecentMenu()
{
    m_recentMenu->clear();
    const QStringList recent = m_commands->recentProjects();
    if (recent.isEmpty()) {
        m_recentMenu->addAction(tr("No recent projects"))->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < recent.size(); ++i) {
        const QString path = recent[i];
        QString caption = QDir::toNativeSeparators(path);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = m_recentMenu->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(caption) : caption);
        action->setObjectName(QStringLiteral("actionRecentProject%1").arg(i + 1));
        connect(action, &QAction::triggered, this, [this, path] { openProjectFile(path); });
    }
}

void TMainForm::showAbout()
{
    m_dialogs.message(this, tr("About Quillomat"),
                      tr("Quillomat %1\n\nWrites sales letters from your answers to a few dozen questions.\n\n"
                         "Free software under the MIT License.\n\n%2")
                          .arg(QCoreApplication::applicationVersion(), QString::fromLatin1(kProductAddress)));
}

void TMainForm::buildPages()
{
    m_pageControl = new QTabWidget(m_client);
    m_pageControl->setObjectName(QStringLiteral("PageControl"));
    m_pageControl->setGeometry(QRect(QPoint(8, kPageControlTop), kPageControlSize));

    QTabBar* tabs = m_pageControl->tabBar();
    auto* tabStyle = new PageTabStyle(QStyleFactory::create(QApplication::style()->name()));
    tabStyle->setParent(tabs);
    tabs->setStyle(tabStyle);
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
    tabs->setExpanding(false);

    for (int index = 0; index <= kLastPage; ++index) {
        WizardPage* page = nullptr;
        if (index == 0)
            page = new WelcomePage(m_record);
        else if (index == kLastPage)
            page = new FinishPage(m_record);
        else
            page = new QuestionPage(index, m_record);
        m_pages[static_cast<std::size_t>(index)] = page;
        connect(page, &WizardPage::edited, this, &TMainForm::updateCaption);
        connect(page, &WizardPage::edited, this, [this] { m_refusalNote->hide(); });
        connect(page, &WizardPage::refused, this, &TMainForm::answerRefused);
        m_pageControl->addTab(page, qstr(pageCaptions()[static_cast<std::size_t>(index)]));
    }
    // The tab row starts a little inside the page control's frame on either side.
    const int frame = 2 * m_pageControl->style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, m_pageControl);
    fitTabs(tabs, tabStyle, m_pageControl->width() - std::max(frame, 4));

    auto* welcome = static_cast<WelcomePage*>(m_pages.front());
    connect(welcome->browseAction(), &QAction::triggered, this, &TMainForm::browseOutputFolder);
    auto* finish = static_cast<FinishPage*>(m_pages.back());
    connect(finish->produceButton(), &QPushButton::clicked, this, &TMainForm::produceLetters);
    connect(finish->previewButton(), &QPushButton::clicked, this, &TMainForm::showPreview);

    // Go Back, Proceed, a tab click and the page control's Ctrl+Tab / Ctrl+Shift+Tab
    // all end up here.
    connect(m_pageControl, &QTabWidget::currentChanged, this, &TMainForm::pageChanged);
}

void TMainForm::buildButtons()
{
    auto* row = new QWidget(centralWidget());
    row->setObjectName(QStringLiteral("buttonRow"));
    row->setFixedHeight(kClientHeight - kButtonRowTop);
    auto* layout = new QHBoxLayout(row);
    // Go Back at 8, Proceed at 136 and Quit ending 7 pixels before the right edge, all 4 below the pages.
    layout->setContentsMargins(8, 4, 7, 4);
    layout->setSpacing(7);
    centralWidget()->layout()->addWidget(row);

    m_btnExit = new QPushButton(tr("&Quit"), row);
    m_btnExit->setObjectName(QStringLiteral("btnExit"));
    m_btnExit->setFixedSize(97, 33);
    connect(m_btnExit, &QPushButton::clicked, this, &QWidget::close);

    m_btnPrev = new QPushButton(tr("Go &Back"), row);
    m_btnPrev->setObjectName(QStringLiteral("btnPrev"));
    m_btnPrev->setFixedSize(121, 33);
    m_btnPrev->setEnabled(false);
    connect(m_btnPrev, &QPushButton::clicked, this, &TMainForm::goToPreviousPage);

    m_btnNext = new QPushButton(tr("Proceed To &Next Step"), row);
    m_btnNext->setObjectName(QStringLiteral("btnNext"));
    m_btnNext->setFixedSize(177, 33);
    m_btnNext->setIcon(pictureIcon(QStringLiteral("proceed"), QSize(16, 16)));
    // A push button draws its icon before the caption; right to left puts it after.
    m_btnNext->setLayoutDirection(Qt::RightToLeft);
    connect(m_btnNext, &QPushButton::clicked, this, &TMainForm::goToNextPage);

    // Created in Tab order (Quit, Go Back, Proceed), laid out left to right.
    layout->addWidget(m_btnPrev);
    layout->addWidget(m_btnNext);
    layout->addStretch(1);
    layout->addWidget(m_btnExit);
}

void TMainForm::fitToScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The window system's frame around the window; until it is known, room for a title bar and borders.
    QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                   frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    if (frame.isNull()) {
        const int border = 4;
        const int title = std::max(32, style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + border);
        frame = QMargins(border, title, border, border);
    }
    const QSize natural(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    const QSize room = available.size().shrunkBy(frame);
    QSize size = natural.boundedTo(room);
    if (size.height() < natural.height()) {
        // The pages scroll: their scroll bar takes its width beside them.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroller);
        size.setWidth(std::min(natural.width() + bar, room.width()));
    }
    // The window can be enlarged, never made smaller than it opens.
    setMinimumSize(size);
    resize(size);

    // Centred, then pulled inside the work area, the title bar first.
    QRect outer(QPoint(0, 0), size.grownBy(frame));
    outer.moveCenter(available.center());
    outer.moveLeft(std::max(available.left(), std::min(outer.left(), available.right() + 1 - outer.width())));
    outer.moveTop(std::max(available.top(), std::min(outer.top(), available.bottom() + 1 - outer.height())));
    move(outer.topLeft());
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        const QSize extra = (m_client->size() - QSize(kClientWidth, kButtonRowTop)).expandedTo(QSize(0, 0));
        m_pageControl->resize(kPageControlSize + extra);
        for (WizardPage* page : m_pages)
            page->growBy(extra);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::pageChanged(int index)
{
    m_refusalNote->hide();
    // The page's lines may name answers given on other pages since it was last shown.
    m_pages[static_cast<std::size_t>(index)]->showContexts();
    m_btnPrev->setEnabled(index > 0);
    m_btnNext->setEnabled(index < m_pageControl->count() - 1);
    // Typing goes on in the page just shown; the tab row keeps the focus while it has it,
    // so that Ctrl+Tab there keeps turning pages.
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused == m_pageControl->tabBar())
        return;
    if (QWidget* first = m_pages[static_cast<std::size_t>(index)]->firstField()) {
        first->setFocus(Qt::OtherFocusReason);
        m_scroller->ensureWidgetVisible(first);
    }
}

void TMainForm::goToNextPage()
{
    const int index = m_pageControl->currentIndex();
    if (index < m_pageControl->count() - 1)
        m_pageControl->setCurrentIndex(index + 1);
}

void TMainForm::goToPreviousPage()
{
    const int index = m_pageControl->currentIndex();
    if (index > 0)
        m_pageControl->setCurrentIndex(index - 1);
}

void TMainForm::newProject()
{
    // A new project starts where a new user starts: on the first page.
    if (m_commands->newProject())
        m_pageControl->setCurrentIndex(0);
}

void TMainForm::openProject()
{
    m_commands->openProject();
}

void TMainForm::openProjectFile(const QString& path)
{
    m_commands->openFile(path);
}

void TMainForm::saveProject()
{
    m_commands->save();
}

void TMainForm::saveProjectAs()
{
    m_commands->saveAs();
}

void TMainForm::produceLetters()
{
    runCommand([this] {
        RunSettings settings;
        if (!settingsForRun(settings))
            return;
        RunResult result;
        {
            // Made for this run and gone before the result is shown.
            TProgressForm progress(this);
            connect(&progress, &TProgressForm::progressChanged, this, &TMainForm::runProgress);
            result = runGeneration(m_record, settings, progress, systemCodePage());
        }
        const std::string text = runOutcomeText(result);
        const QString message = QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
        if (result.outcome != RunOutcome::Produced) {
            m_dialogs.message(this, applicationTitle(), message);
            return;
        }
        m_writtenLetters.remember(result.outputFolder, runLetters(m_record, settings));
        const QString folderPath = QDir::cleanPath(fromPath(result.outputFolder));
        const QString folder = QDir::toNativeSeparators(folderPath);
        const QString written =
            result.lettersWritten == 1
                ? tr("1 letter was written to the folder\n%1").arg(folder)
                : tr("%1 letters were written to the folder\n%2").arg(result.lettersWritten).arg(folder);
        if (m_dialogs.messageWithAction(this, applicationTitle(), message + QStringLiteral("\n\n") + written,
                                        tr("Open Folder")))
            openInDesktop(QUrl::fromLocalFile(folderPath));
    });
}

bool TMainForm::settingsForRun(RunSettings& settings)
{
    // Choosing another folder starts over: the check and the question are about the new one.
    for (;;) {
        settings = m_runSettings;
        if (!session().untitled())
            settings.projectFile = session().currentFile();
        // A fix the user confirms changes the answer as an edit would: the field shows it and
        // it is an unsaved change; nothing else is changed behind the user's back.
        const auto takeFix = [this](const Finding& finding) {
            applyFix(m_record, finding);
            showRecord();
            updateCaption();
        };
        if (!confirmLetters(
                m_dialogs, this, m_record, settings, [this](Field field) { goToField(field); }, takeFix))
            return false;
        const std::filesystem::path folder = runFolder(m_record, settings);
        const auto others = m_writtenLetters.othersIn(folder, runLetters(m_record, settings));
        if (others.empty())
            return true;
        const QString where = QDir::toNativeSeparators(QDir::cleanPath(fromPath(folder)));
        const QString question =
            others.size() == 1 ? tr("Replace the letter %1 in %2?").arg(fromPath(others.front().filename()), where)
                               : tr("Replace the %1 letters in %2?").arg(others.size()).arg(where);
        const QString text =
            question + QStringLiteral("\n\n") +
            tr("They were not written for this project in this session: they may be another project's letters, "
               "or an earlier run's.");
        switch (m_dialogs.askToReplaceLetters(this, applicationTitle(), text)) {
        case ReplaceLettersChoice::Replace:
            return true;
        case ReplaceLettersChoice::ChooseAnotherFolder: {
            QLineEdit* field = static_cast<WelcomePage*>(m_pages.front())->outputFolderEdit();
            const auto chosen = m_dialogs.existingFolder(this, tr("Choose a Folder for the Letters"), fromPath(folder));
            if (!chosen)
                return false;
            field->setText(folderFieldText(*chosen));
            break;
        }
        case ReplaceLettersChoice::Cancel:
            return false;
        }
    }
}

void TMainForm::openProductAddress()
{
    runCommand([this] { openInDesktop(QUrl(QString::fromLatin1(kProductAddress))); });
}

void TMainForm::openInDesktop(const QUrl& url)
{
    if (m_dialogs.openUrl(url))
        return;
    const QString where = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    m_dialogs.message(this, applicationTitle(),
                      url.isLocalFile() ? tr("No file manager could be started to show the folder\n%1").arg(where)
                                        : tr("No web browser could be started. The address is\n%1").arg(where));
}

void TMainForm::browseOutputFolder()
{
    runCommand([this] {
        QLineEdit* field = static_cast<WelcomePage*>(m_pages.front())->outputFolderEdit();
        const auto folder = m_dialogs.existingFolder(this, tr("Browse for Folder"), field->text());
        if (folder)
            field->setText(folderFieldText(*folder));
    });
}

namespace {

// The one local file a drag carries, or nothing.
QString droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().front().isLocalFile())
        return {};
    return data->urls().front().toLocalFile();
}

} // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (isEnabled() && !droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    openProjectFile(file);
}

void TMainForm::showPreview()
{
    runCommand([this] {
        if (!m_preview) {
            m_preview = new PreviewWindow(m_record, m_runSettings.templateFolder, this);
            m_preview->setAttribute(Qt::WA_DeleteOnClose);
            connect(m_preview, &PreviewWindow::questionChosen, this, [this](Field field) {
                goToField(field);
                raise();
                activateWindow();
            });
            const bool text = m_record.flag(Field::CheckBox3);
            m_preview->showLetter(1, text ? TemplateKind::Text : TemplateKind::Html);
        } else {
            m_preview->setTemplateFolder(m_runSettings.templateFolder);
            m_preview->refresh();
        }
        m_preview->show();
        m_preview->raise();
        m_preview->activateWindow();
    });
}

PreviewWindow* TMainForm::previewWindow() const
{
    return m_preview;
}

void TMainForm::goToField(Field field)
{
    m_pageControl->setCurrentIndex(fieldInfo(field).page);
    if (QWidget* widget = m_pageControl->currentWidget()->findChild<QWidget*>(qstr(fieldInfo(field).name)))
        widget->setFocus(Qt::OtherFocusReason);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The window is disabled only while letters are produced; a close request from the
    // window manager then waits for the run to end.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    if (m_commands->confirmClose())
        event->accept();
    else
        event->ignore();
}

void TMainForm::showRecord()
{
    // A note about a refused answer speaks of what the fields held before.
    m_refusalNote->hide();
    for (WizardPage* page : m_pages)
        page->showRecord();
}

void TMainForm::updateCaption()
{
    // Qt reads "[*]" in a caption as its modified marker; doubled, it is shown as written.
    // The one at the end marks unsaved changes the desktop's way.
    const QString caption =
        session().untitled()
            ? tr("Quillomat - Untitled")
            : tr("Quillomat - %1").arg(QString::fromStdU16String(session().currentFile().filename().u16string()));
    setWindowTitle(QString(caption).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")) + QStringLiteral("[*]"));
    setWindowModified(m_commands->modified());
    showLetterFolder();
}

void TMainForm::showLetterFolder()
{
    std::optional<std::filesystem::path> projectFile;
    if (!session().untitled())
        projectFile = session().currentFile();
    const auto absolute = [](const std::filesystem::path& folder) {
        std::error_code ignored;
        const std::filesystem::path path = std::filesystem::absolute(folder, ignored);
        return folderFieldText(fromPath(path.empty() ? folder : path));
    };
    auto* welcome = static_cast<WelcomePage*>(m_pages.front());
    welcome->outputFolderEdit()->setPlaceholderText(
        absolute(letterFolder("", projectFile, m_runSettings.documentsFolder, m_runSettings.untitledName)));
    RunSettings settings = m_runSettings;
    settings.projectFile = projectFile;
    welcome->letterFolderLabel()->setText(tr("Letters go to: %1").arg(absolute(runFolder(m_record, settings))));
}

void TMainForm::answerRefused(Field field, AnswerProblem problem)
{
    // Said beside the field rather than in a box: a box would take the keyboard, and the keys
    // typed while it opens would be lost. The field keeps the focus.
    QWidget* edit = m_pageControl->currentWidget()->findChild<QWidget*>(qstr(fieldInfo(field).name));
    m_refusalNote->setText(qstr(refusedAnswerText(field, problem)));
    const int width = edit ? std::max(edit->width(), 400) : m_client->width() - 16;
    m_refusalNote->setFixedWidth(std::min(width, m_client->width() - 16));
    m_refusalNote->setFixedHeight(m_refusalNote->heightForWidth(m_refusalNote->width()));
    QPoint at(8, m_client->height() - m_refusalNote->height());
    if (edit) {
        const QRect field = QRect(edit->mapTo(m_client, QPoint(0, 0)), edit->size());
        at = field.bottomLeft() + QPoint(0, 1);
        // Above the field where there is no room under it.
        if (at.y() + m_refusalNote->height() > m_client->height())
            at.setY(field.top() - m_refusalNote->height() - 1);
        at.setX(std::min(at.x(), m_client->width() - m_refusalNote->width() - 8));
    }
    m_refusalNote->move(at);
    m_refusalNote->raise();
    m_refusalNote->show();
}

void TMainForm::runCommand(const std::function<void()>& command)
{
    runGuarded(m_dialogs, this, command);
}

} // namespace quillomat
