/*
 * Puts the findings of a check into words, shows them in a dialog and acts on what the user
 * chooses before letters are produced. checkLines makes one CheckLine per row and the list widget
 * is filled in the same order, so a row number is also an index into m_lines. The buttons store a
 * CheckAnswer and close the dialog, and confirmLetters reads that answer. A fix is passed as an
 * index into the findings the dialog was given, so it is used before the next check replaces them.
 */
#include "CheckDialog.h"

#include "messages/CheckMessages.h"
#include "messages/Messages.h"
#include "platform/FileSystem.h"
#include "ui/Application.h"
#include "ui/QtText.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace quillomat {

namespace {

// The question a finding leads to: the one it names, the Welcome page's choices for a run with
// nothing chosen, the output folder for what stops the letters being written there.
std::optional<Field> questionOf(const Finding& finding)
{
    switch (finding.kind) {
    case FindingKind::NothingChosen:
        return Field::CheckBox1;
    case FindingKind::OutputFolder:
    case FindingKind::LetterNotWritable:
    case FindingKind::ProjectFileLetter:
        return Field::OutputDirectory;
    case FindingKind::Unanswered:
    case FindingKind::UnsafeAddress:
    case FindingKind::TooFewItems:
    case FindingKind::UnshownItems:
    case FindingKind::ItemTooLong:
    case FindingKind::AnswerFit:
        return finding.field;
    // Without a field the line cannot be gone to: it gets the warning icon, and Go to Question
    // stays disabled on it.
    default:
        return std::nullopt;
    }
}

} // namespace

std::vector<CheckLine> checkLines(const std::vector<Finding>& findings)
{
    // The words are the ones quillomat-cli check prints. A kept placeholder is in the
    // template's bytes, which are the system's code page like the rest of the line.
    std::vector<CheckLine> lines;
    // One pass over all findings for each group puts the lines in the order of kFindingGroups and
    // keeps the findings' own order within a group. With groups A and B and findings B, A, B, the
    // lines are heading A, finding 1, heading B, finding 0, finding 2. A group without findings
    // gets no heading.
    for (const FindingGroup group : kFindingGroups) {
        bool headed = false;
        for (std::size_t i = 0; i < findings.size(); ++i) {
            const Finding& finding = findings[i];
            if (findingGroup(finding) != group)
                continue;
            if (!headed)
                lines.push_back({qstr(findingGroupHeading(group)), true, std::nullopt});
            headed = true;
            QString text = QString::fromLocal8Bit(findingText(finding, QuestionNaming::Question));
            if (hasFix(finding))
                text += QLatin1Char('\n') + QString::fromLocal8Bit(findingFixText(finding));
            // The fix is the finding's index, not the line's: headings and grouping move the
            // lines. In the example above, finding 0 stands in row 3 but carries 0.
            lines.push_back({text, false, questionOf(finding), hasFix(finding) ? std::optional(i) : std::nullopt});
        }
    }
    return lines;
}

// The lines are built before any widget and stay unchanged afterwards, so the rows of the list and
// the pointers from selectedLine hold for the dialog's whole life.
CheckDialog::CheckDialog(const std::vector<Finding>& findings, QWidget* parent)
    : QDialog(parent), m_lines(checkLines(findings))
{
    setObjectName(QStringLiteral("CheckDialog"));
    setWindowTitle(tr("Before Producing the Letters"));
    auto* layout = new QVBoxLayout(this);

    // The introduction is picked by the first condition that holds: a run that stops comes before
    // advice, and advice before fixes. So a single stopping finding among many suggestions still
    // gives the text about problems to solve first.
    const bool runStops = std::any_of(findings.begin(), findings.end(), stopsTheRun);
    const bool adviceOnly = std::all_of(findings.begin(), findings.end(),
                                        [](const Finding& finding) { return severity(finding) == Severity::Advice; });
    const bool anyFix = std::any_of(findings.begin(), findings.end(), hasFix);
    auto* intro = new QLabel(
        runStops ? tr("The letters cannot be produced until the first problems below are solved. To go to the "
                      "question a line concerns, double-click it or select it and press Go to Question.")
        : adviceOnly
            ? tr("Every letter would come out whole, but some answers would read better as suggested below. "
                 "Select one and press Fix to take the suggestion, or go to its question. You can also produce "
                 "the letters as they are.")
        : anyFix
            ? tr("Some letters would not come out whole. To answer a question, double-click it or select it "
                 "and press Go to Question; where a fix is suggested, Fix takes it. You can also produce the "
                 "letters as they are.")
            : tr("Some letters would not come out whole. To answer a question, double-click it or select it "
                 "and press Go to Question. You can also produce the letters as they are."),
        this);
    intro->setObjectName(QStringLiteral("CheckIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CheckFindings"));
    m_list->setWordWrap(true);
    m_list->setMinimumSize(600, 300);
    m_list->setIconSize(QSize(16, 16));
    // A finding has an icon, a heading none: the icon keeps a finding that wraps onto a second
    // line indented under its heading. An arrow leads to a question.
    const QIcon goesTo = style()->standardIcon(QStyle::SP_ArrowRight);
    const QIcon staysHere = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const CheckLine& line : m_lines) {
        // Giving the list as parent appends the item, which keeps row i on m_lines[i].
        auto* item = new QListWidgetItem(line.text, m_list);
        if (line.heading) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            // Leaving out ItemIsSelectable keeps a heading from being selected, while
            // ItemIsEnabled keeps it from being drawn greyed out.
            item->setFlags(Qt::ItemIsEnabled);
        } else {
            item->setIcon(line.field ? goesTo : staysHere);
            if (line.field)
                item->setToolTip(tr("Double-click to go to this question."));
        }
    }
    layout->addWidget(m_list);
    // The first finding that leads somewhere is selected, so that Go to Question works at once.
    const auto first = std::find_if(m_lines.begin(), m_lines.end(), [](const CheckLine& line) { return line.field; });
    if (first != m_lines.end())
        m_list->setCurrentRow(static_cast<int>(first - m_lines.begin()));

    auto* buttons = new QDialogButtonBox(this);
    // A button with ActionRole does not close the dialog by itself; goToSelected does so after
    // storing the answer.
    m_goTo = buttons->addButton(tr("&Go to Question"), QDialogButtonBox::ActionRole);
    m_goTo->setObjectName(QStringLiteral("checkGoTo"));
    m_goTo->setEnabled(false);
    // Fix is there only when some finding has a suggested fix.
    if (std::any_of(m_lines.begin(), m_lines.end(), [](const CheckLine& line) { return line.fix; })) {
        m_fix = buttons->addButton(tr("&Fix"), QDialogButtonBox::ActionRole);
        m_fix->setObjectName(QStringLiteral("checkFix"));
        m_fix->setToolTip(tr("Take the suggested fix: the answer is changed once you confirm it."));
        m_fix->setEnabled(false);
        connect(m_fix, &QPushButton::clicked, this, &CheckDialog::fixSelected);
    }
    // Offered only for a run that would go through: one that would stop is not offered.
    if (!runStops) {
        QPushButton* produce = buttons->addButton(tr("&Produce Anyway"), QDialogButtonBox::AcceptRole);
        produce->setObjectName(QStringLiteral("checkProduceAnyway"));
        connect(produce, &QPushButton::clicked, this, [this] {
            // The answer has to be stored before the dialog closes, because the caller reads it as
            // soon as exec() returns.
            m_answer = {CheckAnswer::Action::ProduceAnyway, std::nullopt};
            accept();
        });
    }
    QPushButton* back = buttons->addButton(tr("Go &Back"), QDialogButtonBox::RejectRole);
    back->setObjectName(QStringLiteral("checkGoBack"));
    // Enter goes back, so producing incomplete letters takes a deliberate click or shortcut.
    back->setDefault(true);
    layout->addWidget(buttons);

    connect(m_goTo, &QPushButton::clicked, this, &CheckDialog::goToSelected);
    // The item the signal brings is not used: the double-click has already made its row the
    // current one, which goToSelected reads.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CheckDialog::goToSelected);
    connect(m_list, &QListWidget::currentRowChanged, this, &CheckDialog::selectionChanged);
    // The first row was selected before the signal was connected, so the buttons are brought into
    // line with it by hand.
    selectionChanged();
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

const CheckLine* CheckDialog::selectedLine() const
{
    const int row = m_list->currentRow();
    // The current row is -1 while the list has none; callers get a null pointer then and must test
    // for it.
    if (row < 0 || static_cast<std::size_t>(row) >= m_lines.size())
        return nullptr;
    return &m_lines[static_cast<std::size_t>(row)];
}

void CheckDialog::selectionChanged()
{
    const CheckLine* line = selectedLine();
    m_goTo->setEnabled(line && line->field.has_value());
    // m_fix is null when no line has a fix, as the button was then never made.
    if (m_fix)
        m_fix->setEnabled(line && line->fix.has_value());
}

void CheckDialog::goToSelected()
{
    const CheckLine* line = selectedLine();
    // The button is disabled for such lines, but a double-click arrives here for headings and
    // findings without a question too; the dialog then stays open.
    if (!line || !line->field)
        return;
    m_answer = {CheckAnswer::Action::GoTo, line->field};
    accept();
}

void CheckDialog::fixSelected()
{
    const CheckLine* line = selectedLine();
    if (!line || !line->fix)
        return;
    m_answer = {CheckAnswer::Action::Fix, line->field, line->fix};
    accept();
}

// Loops until the check finds nothing or the user gives an answer that is not a fix. Only an empty
// check or Produce Anyway returns true; going back and going to a question both return false, so
// no run starts.
bool confirmLetters(Dialogs& dialogs, QWidget* parent, const ProjectRecord& record, const RunSettings& settings,
                    const std::function<void(Field)>& goTo, const std::function<void(const Finding&)>& fix)
{
    // Each fix taken changes the record, so the check runs again and the dialog shows what is left.
    for (;;) {
        // A project with long lists takes a moment to check: the pointer says the window is busy.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const std::vector<Finding> findings = checkProject(record, settings, systemCodePage());
        // Restored before the dialog opens, since an override cursor applies to the whole
        // application and would cover the dialog as well.
        QGuiApplication::restoreOverrideCursor();
        if (findings.empty())
            return true;
        const CheckAnswer answer = dialogs.checkFindings(parent, findings);
        // The index is tested against this round's findings before use. When no `fix` callback was
        // given, a Fix answer falls through to the end and counts as going back.
        if (answer.action == CheckAnswer::Action::Fix && answer.fix && *answer.fix < findings.size() && fix) {
            const Finding& finding = findings[*answer.fix];
            // The fix text is appended after arg() has run, so a "%1" within it is shown as it is
            // and not replaced.
            const QString question = QCoreApplication::translate("CheckDialog", "Take the suggested fix for %1?")
                                         .arg(QString::fromLocal8Bit(questionPlace(*finding.field))) +
                                     QStringLiteral("\n\n") + QString::fromLocal8Bit(findingFixText(finding));
            if (dialogs.question(parent, applicationTitle(), question))
                fix(finding);
            // After a No the record is unchanged, and the next round normally shows the same
            // findings again. After a Yes the solved one is expected to be gone, and if it was the
            // last, the run starts without another dialog.
            continue;
        }
        if (answer.action == CheckAnswer::Action::GoTo && answer.field)
            goTo(*answer.field);
        return answer.action == CheckAnswer::Action::ProduceAnyway;
    }
}

} // namespace quillomat
