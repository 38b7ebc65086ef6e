#pragma once

#include "generation/Check.h"
#include "ui/Dialogs.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QListWidget;
class QPushButton;

namespace quillomat {

// One line of the check dialog: a group's heading, or a finding in plain words with the
// question it concerns, if any.
struct CheckLine
{
    QString text;
    bool heading = false;
    std::optional<Field> field{};
    std::optional<std::size_t> fix{}; // the index of a finding that has a suggested fix
};

// The findings in plain words, grouped: what stops the run, unanswered questions, lists,
// placeholders the letters would keep, and advice. A finding with a suggested fix has it on a
// second line.
std::vector<CheckLine> checkLines(const std::vector<Finding>& findings);

// The dialog that lists what the check found before a run, each finding that concerns a
// question with a way to go to it, each suggested fix with a button that takes it, and lets
// the user go back or produce the letters anyway.
class CheckDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CheckDialog(const std::vector<Finding>& findings, QWidget* parent = nullptr);

    // Go Back until a button says otherwise.
    CheckAnswer answer() const { return m_answer; }

private:
    void goToSelected();
    void fixSelected();
    void selectionChanged();
    const CheckLine* selectedLine() const;

    std::vector<CheckLine> m_lines;
    CheckAnswer m_answer;
    QListWidget* m_list = nullptr;
    QPushButton* m_goTo = nullptr;
    QPushButton* m_fix = nullptr;
};

// Runs the check on the record before a run; true when the run may start: nothing was found,
// or the user chose to produce anyway. Going to a question calls `goTo` with its field. Taking
// a suggested fix asks the user to confirm the new answer, calls `fix` with the finding (which
// changes the record: an unsaved change like any edit) and checks again.
bool confirmLetters(Dialogs& dialogs, QWidget* parent, const ProjectRecord& record, const RunSettings& settings,
                    const std::function<void(Field)>& goTo, const std::function<void(const Finding&)>& fix = {});

} // namespace quillomat
