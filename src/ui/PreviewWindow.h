#pragma once

#include "GenerationRun.h"
#include "LetterPreview.h"
#include "ProjectRecord.h"

#include <QString>
#include <QWidget>
#include <filesystem>

class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;

namespace quillomat {

// The preview as the window shows it: the HTML letter itself, or the text letter in a
// <pre>; missing answers as their field's name and kept placeholders, both highlighted.
QString previewHtml(const LetterPreview& preview, TemplateKind kind);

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
    int missingAnswers() const { return m_missing; }
    int keptPlaceholders() const { return m_kept; }

private:
    void fillLetterList();

    const ProjectRecord& m_record;
    std::filesystem::path m_templateFolder;
    QComboBox* m_letter = nullptr;
    QComboBox* m_kind = nullptr;
    QPushButton* m_refresh = nullptr;
    QTextBrowser* m_view = nullptr;
    QLabel* m_status = nullptr;
    LetterPreview m_shown;
    int m_missing = 0;
    int m_kept = 0;
};

} // namespace quillomat
