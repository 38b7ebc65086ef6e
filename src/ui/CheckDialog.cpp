#include "CheckDialog.h"

#include "Application.h"
#include "CheckMessages.h"
#include "FileSystem.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

namespace quillomat {

namespace {

QString qstr(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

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
        return finding.field;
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
    for (const FindingGroup group : kFindingGroups) {
        bool headed = false;
        for (const Finding& finding : findings) {
            if (findingGroup(finding) != group)
                continue;
            if (!headed)
                lines.push_back({qstr(findingGroupHeading(group)), true, std::nullopt});
            headed = true;
            lines.push_back(
                {QString::fromLocal8Bit(findingText(finding, QuestionNaming::Question)), false, questionOf(finding)});
        }
    }
    return lines;
}

CheckDialog::CheckDialog(const std::vector<Finding>& findings, QWidget* parent)
    : QDialog(parent), m_lines(checkLines(findings))
{
    setObjectName(QStringLiteral("CheckDialog"));
    setWindowTitle(tr("Before Producing the Letters"));
    auto* layout = new QVBoxLayout(this);

    const bool runStops = std::any_of(findings.begin(), findings.end(), stopsTheRun);
    auto* intro = new QLabel(
        runStops ? tr("The letters cannot be produced until the first problems below are solved. To go to the "
                      "question a line concerns, double-click it or select it and press Go to Question.")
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
        auto* item = new QListWidgetItem(line.text, m_list);
        if (line.heading) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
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
    m_goTo = buttons->addButton(tr("&Go to Question"), QDialogButtonBox::ActionRole);
    m_goTo->setObjectName(QStringLiteral("checkGoTo"));
    m_goTo->setEnabled(false);
    // Offered only for a run that would go through: one that would stop is not offered.
    if (!runStops) {
        QPushButton* produce = buttons->addButton(tr("&Produce Anyway"), QDialogButtonBox::AcceptRole);
        produce->setObjectName(QStringLiteral("checkProduceAnyway"));
        connect(produce, &QPushButton::clicked, this, [this] {
            m_answer = {CheckAnswer::Action::ProduceAnyway, std::nullopt};
            accept();
        });
    }
    QPushButton* back = buttons->addButton(tr("Go &Back"), QDialogButtonBox::RejectRole);
    back->setObjectName(QStringLiteral("checkGoBack"));
    back->setDefault(true);
    layout->addWidget(buttons);

    connect(m_goTo, &QPushButton::clicked, this, &CheckDialog::goToSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CheckDialog::goToSelected);
    connect(m_list, &QListWidget::currentRowChanged, this, &CheckDialog::selectionChanged);
    selectionChanged();
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

void CheckDialog::selectionChanged()
{
    const int row = m_list->currentRow();
    m_goTo->setEnabled(row >= 0 && static_cast<std::size_t>(row) < m_lines.size() &&
                       m_lines[static_cast<std::size_t>(row)].field.has_value());
}

void CheckDialog::goToSelected()
{
    const int row = m_list->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_lines.size() || !m_lines[static_cast<std::size_t>(row)].field)
        return;
    m_answer = {CheckAnswer::Action::GoTo, m_lines[static_cast<std::size_t>(row)].field};
    accept();
}

bool confirmLetters(Dialogs& dialogs, QWidget* parent, const ProjectRecord& record, const RunSettings& settings,
                    const std::function<void(Field)>& goTo)
{
    const std::vector<Finding> findings = checkProject(record, settings, systemCodePage());
    if (findings.empty())
        return true;
    const CheckAnswer answer = dialogs.checkFindings(parent, findings);
    if (answer.action == CheckAnswer::Action::GoTo && answer.field)
        goTo(*answer.field);
    return answer.action == CheckAnswer::Action::ProduceAnyway;
}

} // namespace quillomat
