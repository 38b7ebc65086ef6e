#include "WizardPages.h"

#include "generation/AnswerContext.h"
#include "model/Catalogue.h"
#include "platform/FileSystem.h"
#include "ui/Application.h"
#include "ui/Pictures.h"
#include "ui/QtText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace quillomat {

namespace {

constexpr int kPictureLeft = 8;
constexpr int kPictureTop = 24;
constexpr int kColumnLeft = kPictureLeft + 75 + 8; // fields stand right of the picture
constexpr int kColumnTop = 8;
constexpr int kFieldWidth = 602;
constexpr int kFolderWidth = 553;
constexpr int kBrowseButtonWidth = 26;
constexpr int kBrowseButtonGap = 2;
constexpr int kListHeight = 49;
constexpr int kBenefitsListHeight = 41;
constexpr int kSharedRowFieldWidth = 514;
constexpr int kBonusesWidth = 313;
constexpr int kDescriptionsWidth = 273;
constexpr int kQuestionGap = 1; // between a question and its field
constexpr int kGroupGap = 6;    // between one field and the next question
constexpr qreal kContextPoints = 7;
constexpr int kContextGap = 2; // between a line of the letters and the next question

constexpr int kWelcomePage = 0;
constexpr int kMethodsPage = 4;
constexpr int kBenefitsPage = 9;
constexpr int kFinishPage = static_cast<int>(kPageCount) - 1;

// Record text is 8-bit text in the system's code page.
QString fromRecordText(const std::string& text)
{
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toRecordText(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The edit's text with LF line breaks. toPlainText() would turn non-breaking spaces into
// blanks, so the raw text is taken and only its separators are converted.
QString listEditText(const QPlainTextEdit* edit)
{
    QString text = edit->document()->toRawText();
    text.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    return text;
}

// A list answer as its edit holds it: LF line breaks.
QString listText(const std::string& recordText)
{
    return fromRecordText(recordText).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A list edit's cursor, selection and scroll positions.
struct ListEditState
{
    int anchor = 0;
    int position = 0;
    int horizontalScroll = 0;
    int verticalScroll = 0;
};

QLabel* makeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

WizardPage::WizardPage(int index, ProjectRecord& record, QWidget* parent)
    : QWidget(parent), m_index(index), m_record(record), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("page%1").arg(index));
    m_column->setContentsMargins(kColumnLeft, kColumnTop, 8, 4);
    m_column->setSpacing(0);

    auto* pictureLabel = new QLabel(this);
    pictureLabel->setObjectName(QStringLiteral("pagePicture"));
    pictureLabel->setGeometry(QRect(QPoint(kPictureLeft, kPictureTop), kPagePictureSize));
    pictureLabel->setPixmap(picture(pagePictureName(index), kPagePictureSize));
}

void WizardPage::showRecord()
{
    for (const auto& [field, edit] : m_lineEdits) {
        const QSignalBlocker blocker(edit);
        edit->setText(fromRecordText(m_record.text(field)));
    }
    for (const auto& [field, edit] : m_listEdits) {
        const QSignalBlocker blocker(edit);
        edit->setPlainText(listText(m_record.text(field)));
    }
    // A loaded project may have no choice at all, which exclusive radio buttons cannot show.
    for (const auto& [field, button] : m_choices) {
        const QSignalBlocker blocker(button);
        button->setAutoExclusive(false);
        button->setChecked(m_record.flag(field));
    }
    for (const auto& [field, button] : m_choices)
        button->setAutoExclusive(true);
    showContexts();
}

void WizardPage::setAnswerContexts(const AnswerContexts* contexts)
{
    m_contexts = contexts;
    showContexts();
}

void WizardPage::showContexts()
{
    // Asked once: the locale stays what it was when the program started.
    static const CodePage codePage = systemCodePage();
    for (const auto& [field, label] : m_contextLines) {
        const std::string line = m_contexts ? m_contexts->line(field, m_record, codePage) : std::string();
        const QString full = fromRecordText(line);
        // One line under the field: a longer sentence ends in "...", and the tooltip holds it whole.
        const QString shown = label->fontMetrics().elidedText(full, Qt::ElideRight, label->width());
        label->setText(shown);
        label->setToolTip(shown == full ? QString() : full);
    }
}

QLabel* WizardPage::makeContextLine(Field field, int width)
{
    QLabel* label = makeLabel(QString(), this);
    label->setObjectName(qstr(fieldInfo(field).name) + QStringLiteral("Context"));
    label->setFont(wizardFont(kContextPoints));
    label->setFixedWidth(width);
    // As high when empty as with a sentence, so that the page never moves while one types.
    label->setText(QStringLiteral("X"));
    label->setFixedHeight(label->sizeHint().height());
    label->clear();
    // Read, never typed into: the Tab order stays the fields'.
    label->setFocusPolicy(Qt::NoFocus);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // Grey, half way between the text and the page, in light and dark themes alike.
    QPalette palette = label->palette();
    const QColor text = palette.color(QPalette::WindowText);
    const QColor page = palette.color(QPalette::Window);
    palette.setColor(QPalette::WindowText, QColor((text.red() + page.red()) / 2, (text.green() + page.green()) / 2,
                                                  (text.blue() + page.blue()) / 2));
    label->setPalette(palette);
    m_contextLines.emplace_back(field, label);
    return label;
}

QWidget* WizardPage::firstField() const
{
    // The radio buttons are one stop, entered at the chosen one.
    for (const auto& [field, button] : m_choices) {
        if (button->isChecked())
            return button;
    }
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled())
            return widget;
    }
    return nullptr;
}

std::optional<AnswerProblem> WizardPage::storeAnswer(Field field, const std::string& text)
{
    const std::optional<AnswerProblem> problem = answerProblem(field, text);
    if (!problem) {
        m_record.setText(field, text);
        showContexts();
        emit edited();
    }
    return problem;
}

QLabel* WizardPage::addHeading(const QString& text, qreal pointSize)
{
    QLabel* label = makeLabel(text, this);
    label->setFont(wizardFont(pointSize, true));
    m_column->addWidget(label);
    m_column->addSpacing(kGroupGap);
    return label;
}

QLabel* WizardPage::addText(const QString& text)
{
    QLabel* label = makeLabel(text, this);
    label->setWordWrap(true);
    label->setFixedWidth(kFieldWidth);
    m_column->addWidget(label);
    m_column->addSpacing(kGroupGap);
    return label;
}

QLabel* WizardPage::makeQuestion(const QString& text)
{
    QLabel* label = makeLabel(text, this);
    // A long question wraps onto a second line rather than running past the page.
    label->setWordWrap(true);
    return label;
}

namespace {

// Refuses, as the user types or pastes, a text that a project file cannot hold: the line edit
// then drops the keystroke and keeps its text, cursor, selection and undo steps as they were.
class AnswerValidator : public QValidator
{
public:
    AnswerValidator(Field field, std::function<void(AnswerProblem)> refused, QObject* parent)
        : QValidator(parent), m_field(field), m_refused(std::move(refused))
    {
    }

    State validate(QString& input, int& position) const override
    {
        (void)position;
        const std::optional<AnswerProblem> problem = answerProblem(m_field, toRecordText(input));
        if (!problem)
            return Acceptable;
        m_refused(*problem);
        return Invalid;
    }

private:
    Field m_field;
    std::function<void(AnswerProblem)> m_refused;
};

} // namespace

QLineEdit* WizardPage::makeLineEdit(Field field, int width)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(qstr(fieldInfo(field).name));
    edit->setFixedWidth(width);
    // No limit on an answer's length (Qt's default would cut it at 32767 characters).
    edit->setMaxLength(std::numeric_limits<int>::max());
    // A one-line answer's hint is an example, shown in the empty field.
    edit->setPlaceholderText(qstr(fieldInfo(field).hint));
    edit->setValidator(new AnswerValidator(
        field, [this, field](AnswerProblem problem) { emit refused(field, problem); }, edit));
    // Text set by other means than typing (setText) passes no validator: undone here.
    connect(edit, &QLineEdit::textChanged, this, [this, field, edit](const QString& text) {
        const std::optional<AnswerProblem> problem = storeAnswer(field, toRecordText(text));
        if (!problem)
            return;
        const QString before = fromRecordText(m_record.text(field));
        const qsizetype cursor = std::max<qsizetype>(0, edit->cursorPosition() - (text.size() - before.size()));
        {
            const QSignalBlocker blocker(edit);
            edit->setText(before);
            edit->setCursorPosition(static_cast<int>(std::min(cursor, before.size())));
        }
        emit refused(field, *problem);
    });
    m_lineEdits.emplace_back(field, edit);
    return edit;
}

QPlainTextEdit* WizardPage::makeListEdit(Field field, int width, int height)
{
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(qstr(fieldInfo(field).name));
    edit->setFixedSize(width, height);
    // One item per line: a long line scrolls sideways and stays one item.
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setTabChangesFocus(true);
    // Where the cursor, the selection and the view stood while the edit held the stored
    // answer, so that a refused edit brings all of them back, not just the text.
    auto state = std::make_shared<ListEditState>();
    const auto noteState = [this, field, edit, state] {
        if (listEditText(edit) != listText(m_record.text(field)))
            return;
        const QTextCursor cursor = edit->textCursor();
        *state = {cursor.anchor(), cursor.position(), edit->horizontalScrollBar()->value(),
                  edit->verticalScrollBar()->value()};
    };
    connect(edit, &QPlainTextEdit::cursorPositionChanged, this, noteState);
    connect(edit, &QPlainTextEdit::selectionChanged, this, noteState);
    connect(edit->horizontalScrollBar(), &QScrollBar::valueChanged, this, noteState);
    connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, this, noteState);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, field, edit, state, noteState] {
        const QString text = listEditText(edit);
        const std::optional<AnswerProblem> problem = storeAnswer(field, toRecordText(text));
        if (!problem) {
            noteState();
            return;
        }
        const QString before = listText(m_record.text(field));
        const ListEditState kept = *state;
        {
            const QSignalBlocker blocker(edit);
            const QSignalBlocker vertical(edit->verticalScrollBar());
            const QSignalBlocker horizontal(edit->horizontalScrollBar());
            edit->setPlainText(before);
            const auto clamp = [&](int position) { return std::clamp<int>(position, 0, int(before.size())); };
            QTextCursor restored = edit->textCursor();
            restored.setPosition(clamp(kept.anchor));
            restored.setPosition(clamp(kept.position), QTextCursor::KeepAnchor);
            edit->setTextCursor(restored);
            edit->horizontalScrollBar()->setValue(kept.horizontalScroll);
            edit->verticalScrollBar()->setValue(kept.verticalScroll);
        }
        emit refused(field, *problem);
    });
    m_listEdits.emplace_back(field, edit);
    return edit;
}

QRadioButton* WizardPage::makeChoice(Field field)
{
    auto* button = new QRadioButton(qstr(fieldInfo(field).question), this);
    button->setObjectName(qstr(fieldInfo(field).name));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QRadioButton::toggled, this, [this, field](bool on) {
        if (on) {
            m_record.setFlag(field, true);
            emit edited();
        }
    });
    m_choices.emplace_back(field, button);
    return button;
}

void WizardPage::addGrowingList(QPlainTextEdit* edit, double widthShare, bool newRow)
{
    m_growingLists.push_back({edit, edit->size(), widthShare});
    if (newRow)
        ++m_listRows;
}

void WizardPage::growBy(QSize extra)
{
    for (const GrowingList& list : m_growingLists) {
        const int width = list.base.width() + static_cast<int>(extra.width() * list.widthShare);
        list.edit->setFixedSize(width, list.base.height() + extra.height() / std::max(1, m_listRows));
    }
}

void WizardPage::addQuestionAndField(Field field, QWidget* fieldWidget)
{
    QLabel* question = makeQuestion(qstr(fieldInfo(field).question));
    question->setFixedWidth(kFieldWidth);
    question->setBuddy(fieldWidget);
    m_column->addWidget(question);
    m_column->addSpacing(kQuestionGap);
    m_column->addWidget(fieldWidget);
    const FieldKind kind = fieldInfo(field).kind;
    // The line of the letters under an answer is small and stands in most of the gap.
    if (kind == FieldKind::Line || kind == FieldKind::List) {
        m_column->addWidget(makeContextLine(field, kFieldWidth));
        m_column->addSpacing(kContextGap);
    } else {
        m_column->addSpacing(kGroupGap);
    }
}

WelcomePage::WelcomePage(ProjectRecord& record, QWidget* parent) : WizardPage(kWelcomePage, record, parent)
{
    addHeading(tr("Welcome to Quillomat"), 12);
    addText(tr("To begin, select which of the templates below that you'd like to use for your sales letter."));
    // Access keys clear of the menus' (P, H) and the buttons' (B, N, Q).
    const std::pair<Field, QLatin1String> accessKeys[] = {{Field::CheckBox1, QLatin1String("All")},
                                                          {Field::CheckBox2, QLatin1String("ML")},
                                                          {Field::CheckBox3, QLatin1String("TEXT")}};
    for (const auto& [field, key] : accessKeys) {
        QRadioButton* choice = makeChoice(field);
        QString caption = choice->text();
        caption.insert(std::max<qsizetype>(0, caption.indexOf(key)), QLatin1Char('&'));
        choice->setText(caption);
        column()->addWidget(choice, 0, Qt::AlignLeft);
        column()->addSpacing(2);
    }
    column()->addSpacing(kGroupGap * 2);
    addHeading(tr("Output Location"), 10);

    // The folder field with its browse button at the right end, as one 553-pixel row; the
    // button is a stop of its own in the Tab order.
    m_outputFolder = makeLineEdit(Field::OutputDirectory, kFolderWidth - kBrowseButtonWidth - kBrowseButtonGap);
    m_browse = new QAction(pictureIcon(QStringLiteral("folder"), QSize(16, 16)), tr("Browse"), this);
    m_browse->setObjectName(QStringLiteral("OutputDirectoryBrowse"));
    m_browse->setToolTip(tr("Choose a folder"));
    auto* browseButton = new QToolButton(this);
    browseButton->setObjectName(QStringLiteral("OutputDirectoryBrowseButton"));
    browseButton->setDefaultAction(m_browse);
    browseButton->setFocusPolicy(Qt::StrongFocus);
    browseButton->setFixedSize(kBrowseButtonWidth, m_outputFolder->sizeHint().height());
    auto* folderRow = new QWidget(this);
    folderRow->setObjectName(QStringLiteral("OutputDirectoryRow"));
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->setSpacing(kBrowseButtonGap);
    folderLayout->addWidget(m_outputFolder);
    folderLayout->addWidget(browseButton);
    folderLayout->addStretch(1);
    folderRow->setFixedWidth(kFolderWidth);
    addQuestionAndField(Field::OutputDirectory, folderRow);
    // The question's access key goes to the field, not to the row.
    for (QLabel* label : findChildren<QLabel*>()) {
        if (label->buddy() == folderRow)
            label->setBuddy(m_outputFolder);
    }
    // Under the field, the full path the letters go to, whatever the field holds.
    m_letterFolder = makeLabel(QString(), this);
    m_letterFolder->setObjectName(QStringLiteral("letterFolderLabel"));
    m_letterFolder->setFixedWidth(kFieldWidth);
    m_letterFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column()->addWidget(m_letterFolder);
    column()->addSpacing(kGroupGap);
    column()->addStretch(1);
    showRecord();
}

QuestionPage::QuestionPage(int index, ProjectRecord& record, QWidget* parent) : WizardPage(index, record, parent)
{
    for (const FieldInfo& info : catalogue()) {
        if (info.page != index)
            continue;
        if (info.field == Field::Bonuses) {
            addBonusLists();
        } else if (info.field == Field::BonusesDescriptions) {
            // Laid out beside Bonuses.
        } else if (info.field == Field::Question1) {
            addSharedQuestionRows();
        } else if (info.field == Field::Question2 || info.field == Field::Question3) {
            // Laid out with Question1.
        } else if (info.kind == FieldKind::List) {
            const int height = index == kBenefitsPage ? kBenefitsListHeight : kListHeight;
            QPlainTextEdit* list = makeListEdit(info.field, kFieldWidth, height);
            addGrowingList(list, 1.0, true);
            addQuestionAndField(info.field, list);
        } else {
            addQuestionAndField(info.field, makeLineEdit(info.field, kFieldWidth));
        }
    }
    column()->addStretch(1);
    showRecord();
}

void QuestionPage::addBonusLists()
{
    const FieldInfo& left = fieldInfo(Field::Bonuses);
    const FieldInfo& right = fieldInfo(Field::BonusesDescriptions);

    auto* leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(0);
    auto* leftQuestionRow = new QHBoxLayout;
    leftQuestionRow->setSpacing(4);
    QLabel* leftQuestion = makeQuestion(qstr(left.question));
    leftQuestion->setWordWrap(false);
    leftQuestionRow->addWidget(leftQuestion);
    QLabel* hint = makeQuestion(qstr(left.hint));
    hint->setObjectName(QStringLiteral("BonusesHint"));
    hint->setWordWrap(false);
    hint->setFont(wizardFont(7));
    leftQuestionRow->addWidget(hint, 0, Qt::AlignBottom);
    leftQuestionRow->addStretch(1);
    leftColumn->addLayout(leftQuestionRow);
    leftColumn->addSpacing(kQuestionGap);
    QPlainTextEdit* leftEdit = makeListEdit(left.field, kBonusesWidth, kListHeight);
    leftQuestion->setBuddy(leftEdit);
    leftColumn->addWidget(leftEdit);
    leftColumn->addWidget(makeContextLine(left.field, kBonusesWidth));

    auto* rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(0);
    QLabel* rightQuestion = makeQuestion(qstr(right.question));
    rightQuestion->setFixedWidth(kDescriptionsWidth);
    rightColumn->addWidget(rightQuestion, 0, Qt::AlignBottom);
    rightColumn->addSpacing(kQuestionGap);
    QPlainTextEdit* rightEdit = makeListEdit(right.field, kDescriptionsWidth, kListHeight);
    constexpr double kLeftShare = double(kBonusesWidth) / (kBonusesWidth + kDescriptionsWidth);
    addGrowingList(leftEdit, kLeftShare, true);
    addGrowingList(rightEdit, 1.0 - kLeftShare, false);
    rightQuestion->setBuddy(rightEdit);
    rightColumn->addWidget(rightEdit);
    rightColumn->addWidget(makeContextLine(right.field, kDescriptionsWidth));

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addLayout(leftColumn);
    row->addSpacing(kFieldWidth - kBonusesWidth - kDescriptionsWidth);
    row->addLayout(rightColumn);
    row->addStretch(1);
    column()->addLayout(row);
    column()->addSpacing(kGroupGap);
}

void QuestionPage::addSharedQuestionRows()
{
    QLabel* shared = makeQuestion(qstr(kSharedQuestion));
    shared->setObjectName(QStringLiteral("SharedQuestion"));
    shared->setFixedWidth(kFieldWidth);
    column()->addWidget(shared);
    column()->addSpacing(kQuestionGap + 1);
    for (const Field field : {Field::Question1, Field::Question2, Field::Question3}) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        QLabel* label = makeQuestion(qstr(fieldInfo(field).question));
        label->setWordWrap(false);
        label->setFixedWidth(kFieldWidth - kSharedRowFieldWidth);
        QLineEdit* edit = makeLineEdit(field, kSharedRowFieldWidth);
        label->setBuddy(edit);
        row->addWidget(label);
        row->addWidget(edit);
        row->addStretch(1);
        column()->addLayout(row);
        auto* contextRow = new QHBoxLayout;
        contextRow->setSpacing(0);
        contextRow->addSpacing(kFieldWidth - kSharedRowFieldWidth);
        contextRow->addWidget(makeContextLine(field, kSharedRowFieldWidth));
        contextRow->addStretch(1);
        column()->addLayout(contextRow);
        column()->addSpacing(3);
    }
}

FinishPage::FinishPage(ProjectRecord& record, QWidget* parent) : WizardPage(kFinishPage, record, parent)
{
    addHeading(tr("You have finished the wizard!"), 12);
    addText(tr("You are now a click to building your sales letters. Just hit the Generate button below "
               "and the program will then generate the sales letters for you!"));
    column()->addSpacing(kGroupGap * 2);
    m_produce = new QPushButton(tr("Produce &Sales Letters!"), this);
    m_produce->setObjectName(QStringLiteral("Button1"));
    m_produce->setFont(wizardFont(12));
    m_produce->setFixedSize(205, 49);
    column()->addWidget(m_produce);
    column()->addSpacing(kGroupGap);
    m_preview = new QPushButton(tr("Pre&view a Letter..."), this);
    m_preview->setObjectName(QStringLiteral("previewButton"));
    m_preview->setFixedWidth(205);
    column()->addWidget(m_preview);
    column()->addStretch(1);
}

} // namespace quillomat
