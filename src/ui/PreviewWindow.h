#pragma once

#include "generation/GenerationRun.h"
#include "generation/LetterPreview.h"
#include "model/ProjectRecord.h"
#include "platform/FileError.h"

#include <QString>
#include <QWidget>
#include <filesystem>

class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;

namespace quillomat {

// The preview as the window shows it: the HTML letter itself, or the text letter in a <pre>;
// missing answers as their question and page (a link to the question) and kept placeholders, both highlighted, each
// after an anchor of its own. Marks in an HTML letter's head or inside a tag (a link's address) cannot be drawn: they
// are only counted.
struct PreviewPage
{
    QString html;
    int missing = 0; // marks drawn
    int kept = 0;
    int hidden = 0; // marks of either kind that are not drawn
};
PreviewPage previewPage(const LetterPreview& preview, TemplateKind kind);

// A window showing one letter filled with the current answers, written nowhere. It reads
// the record it was given each time it refreshes, so Refresh (or showing it again) follows
// the answers as they are edited.
class PreviewWindow : public QWidget
{
    Q_OBJECT

public:
    PreviewWindow(const ProjectRecord& record, std::filesystem::path templateFolder, QWidget* parent = nullptr);

    void setTemplateFolder(std::filesystem::path folder);
    // Reads the chosen template again and fills it with the answers as they are now.
    void refresh();
    // Shows letter `number` (1 to 50) of `kind`.
    void showLetter(int number, TemplateKind kind);

    // The letter shown, byte for byte as the run writes it, with its marks.
    const LetterPreview& shownLetter() const { return m_shown; }
    // The marks of the letter shown, as previewPage() counts them.
    const PreviewPage& page() const { return m_page; }
    // Scrolls to the next mark after the one shown last, from the first after the last.
    void showNextMark();

signals:
    // The user clicked the mark of a missing answer: the window should show its question.
    void questionChosen(quillomat::Field field);

private:
    // Sizes the window to fit the work area of its screen and centres it there.
    void fitToWorkArea();
    void fillLetterList();
    // Says in the status line why no letter is shown.
    void showError(const FileError& error);

    const ProjectRecord& m_record;
    std::filesystem::path m_templateFolder;
    QComboBox* m_letter = nullptr;
    QComboBox* m_kind = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_next = nullptr;
    QTextBrowser* m_view = nullptr;
    QLabel* m_status = nullptr;
    LetterPreview m_shown;
    PreviewPage m_page;
    int m_markShown = 0;
};

} // namespace quillomat
