#pragma once

#include "Check.h"
#include "Dialogs.h"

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
};

// The findings in plain words, grouped: what stops the run, unanswered questions, lists, and
// placeholders the letters would keep.
std::vector<CheckLine> checkLines(const std::vector<Finding>& findings);

// The dialog that lists what the check found before a run, each finding that concerns a
// question with a way to go to it, and lets the user go back or produce the letters anyway.
class CheckDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CheckDialog(const std::vector<Finding>& findings, QWidget* parent = nullptr);

    // Go Back until a button says otherwise.
    CheckAnswer answer() const { return m_answer; }

private:
    void goToSelected();
    void selectionChanged();

    std::vector<CheckLine> m_lines;
    CheckAnswer m_answer;
    QListWidget* m_list = nullptr;
    QPushButton* m_goTo = nullptr;
};

// Runs the check on the record before a run; true when the run may start: nothing was found,
// or the user chose to produce anyway. Going to a question calls `goTo` with its field.
bool confirmLetters(Dialogs& dialogs, QWidget* parent, const ProjectRecord& record, const RunSettings& settings,
                    const std::function<void(Field)>& goTo);

} // namespace quillomat
