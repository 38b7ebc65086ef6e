#pragma once

#include "model/AnswerRules.h"
#include "model/ProjectRecord.h"

#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace quillomat {

class AnswerContexts;

// One page of the wizard: a thin view over the window's record. Its fields are the
// catalogue's fields of this page, in record order, each with the question above it;
// every edit goes straight into the record (text as 8-bit bytes in the system's code page).
// An edit that gives an answer a project file cannot hold (answerProblem) is undone at
// once, so that the record and the field keep the answer as it was, and refused() says so.
class WizardPage : public QWidget
{
    Q_OBJECT

public:
    WizardPage(int index, ProjectRecord& record, QWidget* parent = nullptr);

    int index() const { return m_index; }

    // Shows the record's values in the fields, without writing anything back.
    void showRecord();

    // The sentences shown under the questions, in grey: each with the answers as they stand.
    // `contexts` must outlive the page; none shows no lines.
    void setAnswerContexts(const AnswerContexts* contexts);
    // Fills the lines under the questions again, for answers given on other pages.
    void showContexts();

    // The field the keyboard focus goes to when the page is shown: the chosen template
    // kind, else the first field in Tab order.
    QWidget* firstField() const;

    // The window is `extra` larger than its laid-out size: the lists share the extra height
    // and take the extra width.
    void growBy(QSize extra);

signals:
    // The user changed an answer: the record holds the new value.
    void edited();
    // The user's change to `field` was undone: the answer would have had `problem`.
    void refused(quillomat::Field field, quillomat::AnswerProblem problem);

protected:
    QVBoxLayout* column() const { return m_column; }

    QLabel* addHeading(const QString& text, qreal pointSize);
    QLabel* addText(const QString& text);
    QLabel* makeQuestion(const QString& text);
    QLineEdit* makeLineEdit(Field field, int width);
    QPlainTextEdit* makeListEdit(Field field, int width, int height);
    QRadioButton* makeChoice(Field field);
    // Question above field, added to the column; under an answer's field, its line of the letters.
    void addQuestionAndField(Field field, QWidget* fieldWidget);
    // The grey line under an answer's field that shows a sentence of the letters with the answer.
    QLabel* makeContextLine(Field field, int width);
    // Lets `edit` grow with the window: its laid-out size, its share of extra width, and
    // whether it starts a new row of lists (two lists side by side share one row's height).
    void addGrowingList(QPlainTextEdit* edit, double widthShare, bool newRow);

private:
    // Stores `text` typed into `field` unless a project file cannot hold it; then nothing
    // is stored and the problem is returned, for the caller to undo the edit.
    std::optional<AnswerProblem> storeAnswer(Field field, const std::string& text);

    int m_index;
    ProjectRecord& m_record;
    QVBoxLayout* m_column;
    std::vector<std::pair<Field, QLineEdit*>> m_lineEdits;
    std::vector<std::pair<Field, QPlainTextEdit*>> m_listEdits;
    std::vector<std::pair<Field, QRadioButton*>> m_choices;
    std::vector<std::pair<Field, QLabel*>> m_contextLines;
    const AnswerContexts* m_contexts = nullptr;
    struct GrowingList
    {
        QPlainTextEdit* edit;
        QSize base;
        double widthShare;
    };
    std::vector<GrowingList> m_growingLists;
    int m_listRows = 0;
};

// Page 0: the template-kind choice and the output folder.
class WelcomePage : public WizardPage
{
    Q_OBJECT

public:
    explicit WelcomePage(ProjectRecord& record, QWidget* parent = nullptr);

    QLineEdit* outputFolderEdit() const { return m_outputFolder; }
    // The browse button at the right end of the output folder field.
    QAction* browseAction() const { return m_browse; }
    // The line under the field: "Letters go to: " and the full path.
    QLabel* letterFolderLabel() const { return m_letterFolder; }

private:
    QLineEdit* m_outputFolder;
    QLabel* m_letterFolder;
    QAction* m_browse;
};

// Pages 1 to 9: questions only.
class QuestionPage : public WizardPage
{
    Q_OBJECT

public:
    QuestionPage(int index, ProjectRecord& record, QWidget* parent = nullptr);

private:
    void addBonusLists();
    void addSharedQuestionRows();
};

// Page 10: the button that produces the letters.
class FinishPage : public WizardPage
{
    Q_OBJECT

public:
    explicit FinishPage(ProjectRecord& record, QWidget* parent = nullptr);

    QPushButton* produceButton() const { return m_produce; }
    // Opens the preview of one letter.
    QPushButton* previewButton() const { return m_preview; }

private:
    QPushButton* m_produce;
    QPushButton* m_preview;
};

} // namespace quillomat
