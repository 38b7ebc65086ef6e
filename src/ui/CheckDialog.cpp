#include "CheckDialog.h"

#include "Application.h"
#include "FileError.h"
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

QString pathText(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

QString reason(std::error_code error)
{
    return QString::fromLocal8Bit(systemErrorText(error));
}

// "5", "5 and 11", "1, 4 and 7".
template <typename Number> QString andList(const std::vector<Number>& numbers)
{
    QStringList parts;
    for (const Number n : numbers)
        parts << QString::number(n);
    if (parts.size() < 2)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QObject::tr(" and ") + last;
}

// "Product", "What I was doing": the field's name as a reader says it.
QString fieldName(Field field)
{
    QString name = qstr(fieldInfo(field).name).replace(QLatin1Char('_'), QLatin1Char(' '));
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString usedBy(const std::vector<LetterUse>& letters)
{
    const int count = static_cast<int>(letterNumbers(letters).size());
    return count == 1 ? QObject::tr("used by 1 letter") : QObject::tr("used by %1 letters").arg(count);
}

CheckLine stopperLine(const Finding& finding)
{
    switch (finding.kind) {
    case FindingKind::NothingChosen:
        return {QObject::tr("No kind of letter is chosen on the Welcome page: nothing would be written."), false,
                Field::CheckBox1};
    case FindingKind::OutputFolder: {
        const QString folder = pathText(finding.path);
        QString text;
        switch (finding.folderProblem) {
        case FolderProblem::TemplateFolder:
            text = QObject::tr("The output folder is the template folder: the letters would replace the templates.");
            break;
        case FolderProblem::NotAFolder:
            text = QObject::tr("The output folder %1 cannot be created: a file stands in its way.").arg(folder);
            break;
        case FolderProblem::CannotCreate:
            text = QObject::tr("The output folder %1 cannot be created: %2.").arg(folder, reason(finding.error));
            break;
        case FolderProblem::NotWritable:
            text = QObject::tr("Letters cannot be written into the output folder %1: %2.")
                       .arg(folder, reason(finding.error));
            break;
        }
        return {text, false, Field::OutputDirectory};
    }
    case FindingKind::LetterNotWritable:
        return {QObject::tr("The letter %1 cannot be replaced: %2.").arg(pathText(finding.path), reason(finding.error)),
                false, Field::OutputDirectory};
    case FindingKind::LetterTooLarge:
        return {(finding.error == std::errc::file_too_large
                     ? QObject::tr("The letter of template %1 would grow past %2 MB: the answers name placeholders "
                                   "that are filled again and again.")
                     : QObject::tr("The letter of template %1 would grow past %2 MB: the answers and lists it shows "
                                   "are too long."))
                    .arg(pathText(finding.path))
                    .arg(static_cast<qulonglong>(kMaxLetterBytes >> 20)),
                false, std::nullopt};
    case FindingKind::TemplateUnreadable:
        if (finding.error == std::errc::no_such_file_or_directory)
            return {QObject::tr("The template %1 is missing.").arg(pathText(finding.path)), false, std::nullopt};
        return {QObject::tr("The template %1 cannot be read: %2.").arg(pathText(finding.path), reason(finding.error)),
                false, std::nullopt};
    default:
        return {};
    }
}

CheckLine listLine(const Finding& finding)
{
    const QString list = fieldName(*finding.field);
    const int count = static_cast<int>(finding.itemCount);
    if (finding.kind == FindingKind::TooFewItems) {
        const std::vector<int> letters = letterNumbers(finding.letters);
        const std::size_t highest = finding.numbers.empty() ? 0 : finding.numbers.back();
        return {(letters.size() == 1 ? QObject::tr("%1: you listed %2, letter %3 shows up to %4")
                                     : QObject::tr("%1: you listed %2, letters %3 show up to %4"))
                    .arg(list)
                    .arg(count)
                    .arg(andList(letters))
                    .arg(highest),
                false, finding.field};
    }
    return {(finding.numbers.size() == 1 ? QObject::tr("%1: you listed %2, item %3 appears in no letter")
                                         : QObject::tr("%1: you listed %2, items %3 appear in no letter"))
                .arg(list)
                .arg(count)
                .arg(andList(finding.numbers)),
            false, finding.field};
}

CheckLine placeholderLine(const Finding& finding)
{
    const QString where = QObject::tr("%1, line %2: %3")
                              .arg(qstr(finding.letter->fileName()))
                              .arg(finding.line)
                              .arg(QString::fromLocal8Bit(finding.placeholder));
    return {finding.placeholderProblem == PlaceholderProblem::Unknown
                ? QObject::tr("%1 is not a placeholder Quillomat knows; it stays in the letter as written.").arg(where)
                : QObject::tr("%1 is written for the other kind of template; it stays in the letter as written.")
                      .arg(where),
            false, std::nullopt};
}

void addGroup(std::vector<CheckLine>& lines, const QString& heading, std::vector<CheckLine> group)
{
    if (group.empty())
        return;
    lines.push_back({heading, true, std::nullopt});
    lines.insert(lines.end(), group.begin(), group.end());
}

} // namespace

std::vector<CheckLine> checkLines(const std::vector<Finding>& findings)
{
    std::vector<CheckLine> stoppers, questions, answers, lists, placeholders;
    for (const Finding& finding : findings) {
        switch (finding.kind) {
        case FindingKind::Unanswered:
            questions.push_back(
                {QObject::tr("%1 (%2): “%3”")
                     .arg(fieldName(*finding.field), usedBy(finding.letters), qstr(fieldInfo(*finding.field).question)),
                 false, finding.field});
            break;
        case FindingKind::UnsafeAddress:
            answers.push_back(
                {QObject::tr("%1 (%2): “%3” is not an http:, https: or mailto: address, so the "
                             "letters' links may lead nowhere.")
                     .arg(fieldName(*finding.field), usedBy(finding.letters), QString::fromLocal8Bit(finding.answer)),
                 false, finding.field});
            break;
        case FindingKind::TooFewItems:
        case FindingKind::UnshownItems:
            lists.push_back(listLine(finding));
            break;
        case FindingKind::KeptPlaceholder:
            placeholders.push_back(placeholderLine(finding));
            break;
        case FindingKind::ItemTooLong:
            lists.push_back({(finding.numbers.size() == 1
                                  ? QObject::tr("%1: item %2 is longer than %3 characters; the letters show it cut")
                                  : QObject::tr("%1: items %2 are longer than %3 characters; the letters show them cut"))
                                 .arg(fieldName(*finding.field), andList(finding.numbers))
                                 .arg(static_cast<qulonglong>(ProjectRecord::kMaxItemLength)),
                             false, finding.field});
            break;
        case FindingKind::ConflictingRanges:
            placeholders.push_back(
                {QObject::tr("%1, line %2: %3 asks for other items than the first range on its line, which governs "
                             "the line; its range is ignored.")
                     .arg(qstr(finding.letter->fileName()))
                     .arg(finding.line)
                     .arg(QString::fromLocal8Bit(finding.placeholder)),
                 false, std::nullopt});
            break;
        default:
            stoppers.push_back(stopperLine(finding));
            break;
        }
    }
    std::vector<CheckLine> lines;
    addGroup(lines, QObject::tr("The letters cannot all be written as things stand:"), std::move(stoppers));
    const int unanswered = static_cast<int>(questions.size());
    addGroup(lines,
             unanswered == 1 ? QObject::tr("1 question is unanswered:")
                             : QObject::tr("%1 questions are unanswered:").arg(unanswered),
             std::move(questions));
    addGroup(lines, QObject::tr("Answers to look at:"), std::move(answers));
    addGroup(lines, QObject::tr("Lists that do not fit the letters:"), std::move(lists));
    addGroup(lines, QObject::tr("Placeholders the letters would keep:"), std::move(placeholders));
    return lines;
}

CheckDialog::CheckDialog(const std::vector<Finding>& findings, QWidget* parent)
    : QDialog(parent), m_lines(checkLines(findings))
{
    setObjectName(QStringLiteral("CheckDialog"));
    setWindowTitle(tr("Before Producing the Letters"));
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(tr("Some letters would not come out whole. To answer a question, double-click it or "
                                "select it and press Go to Question. You can also produce the letters as they are."),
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
    QPushButton* produce = buttons->addButton(tr("&Produce Anyway"), QDialogButtonBox::AcceptRole);
    produce->setObjectName(QStringLiteral("checkProduceAnyway"));
    QPushButton* back = buttons->addButton(tr("Go &Back"), QDialogButtonBox::RejectRole);
    back->setObjectName(QStringLiteral("checkGoBack"));
    back->setDefault(true);
    layout->addWidget(buttons);

    connect(m_goTo, &QPushButton::clicked, this, &CheckDialog::goToSelected);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CheckDialog::goToSelected);
    connect(m_list, &QListWidget::currentRowChanged, this, &CheckDialog::selectionChanged);
    selectionChanged();
    connect(produce, &QPushButton::clicked, this, [this] {
        m_answer = {CheckAnswer::Action::ProduceAnyway, std::nullopt};
        accept();
    });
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
