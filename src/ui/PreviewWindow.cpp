/*
 * Shows one letter template filled with the record's answers and highlights what is missing or was
 * left as written. refresh() reads the template that the two combo boxes name, has previewLetter()
 * fill it and hands the result to previewPage(), which turns its marks into coloured, numbered
 * anchors and counts them. The status line and showNextMark() both work from those counts, so
 * refresh() resets them before any step that can fail. The constructor fills the letter list but
 * displays no letter: showLetter() or refresh() must follow. A click on a missing answer's mark
 * leaves the window as questionChosen().
 */
#include "PreviewWindow.h"

#include "messages/Messages.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"
#include "ui/Application.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace quillomat {

namespace {

// The status line calls these two colours yellow and red in words, so a change here needs a change
// of those texts in refresh().
constexpr char kMissingStyle[] = "background-color:#ffd54f;color:#000000;font-weight:bold";
constexpr char kKeptStyle[] = "background-color:#ff8a80;color:#000000;font-weight:bold";
// Prefix of the anchors that previewPage() numbers from 1 and showNextMark() scrolls to; both must
// build the name the same way.
constexpr char kMarkAnchor[] = "quillomat-mark-";
// A missing answer's mark links to its question: "quillomat-question:7", the field's number.
constexpr char kQuestionScheme[] = "quillomat-question";

// Decodes letter bytes in the system's code page, the one refresh() passes to previewLetter().
QString local(std::string_view bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A missing answer is shown as its question and page, as the user knows them.
QString fieldLabel(Field field)
{
    return QLatin1Char('[') + QString::fromStdString(questionPlace(field)) + QLatin1Char(']');
}

// Inserts `html` as it stands, so plain text must be escaped by the caller.
QString span(const char* style, const QString& html)
{
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(QLatin1String(style), html);
}

// Where the visible part of an HTML letter starts: marks before it (in the title, the style
// block) are not drawn, and neither are marks inside a tag (an attribute such as a link).
std::size_t bodyStart(std::string_view text)
{
    // The bound keeps all five bytes of "<body" inside the text. Checking two characters first
    // avoids building a QByteArray at every position.
    for (std::size_t i = 0; i + 5 <= text.size(); ++i) {
        if (text[i] == '<' && (text[i + 1] == 'b' || text[i + 1] == 'B') &&
            QByteArray(text.data() + i, 5).toLower() == "<body")
            return i;
    }
    // Without a body tag the whole text counts as visible, and only marks inside a tag are then
    // held back.
    return 0;
}

bool insideTag(std::string_view text, std::size_t offset)
{
    // The search starts one byte before the mark, so a mark that itself begins with '<' is not
    // taken for the tag around it.
    const std::size_t open = text.rfind('<', offset == 0 ? 0 : offset - 1);
    if (open == std::string_view::npos || offset == 0)
        return false;
    const std::size_t close = text.find('>', open);
    // In `<a href="X">` the X is at 9 and the first '>' at 11, so it is inside; in `<b>X` the '>'
    // at 2 comes before the X at 3, so it is not. A tag that never closes counts as inside.
    return close == std::string_view::npos || close >= offset;
}

// Qt's rich text gives the blank text between two block elements (the line break after a
// "</p>") a block of its own, painted with the background of the element around it; a
// browser ignores it. Only blanks next to a block element's tag go: blanks between inline
// elements separate words.
QString withoutBlankTextBetweenBlocks(QString html)
{
    static const QString block = QStringLiteral("(?:p|h[1-6]|ul|ol|li|div|blockquote|hr|br|table|tr|td|th|body|head|"
                                                "html|title|style|meta|link|header|footer|section|article|main|nav)");
    // The lookahead leaves the following tag unconsumed. "</p>\n<p>" becomes "</p><p>", while
    // "</b> <i>" keeps its blank because neither tag is in the list.
    static const QRegularExpression beforeBlock(QStringLiteral(">\\s+(?=</?%1\\b)").arg(block),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression afterBlock(QStringLiteral("(</?%1\\b[^>]*>)\\s+(?=<)").arg(block),
                                               QRegularExpression::CaseInsensitiveOption);
    html.replace(beforeBlock, QStringLiteral(">"));
    html.replace(afterBlock, QStringLiteral("\\1"));
    return html;
}

} // namespace

// Copies the text piece by piece, replacing or wrapping each mark on the way. Marks must come in
// ascending order of offset, and a MissingAnswer mark must carry a field, since it is dereferenced
// unchecked.
PreviewPage previewPage(const LetterPreview& preview, TemplateKind kind)
{
    const std::string_view text = preview.text;
    const bool html = kind == TemplateKind::Html;
    const std::size_t visibleFrom = html ? bodyStart(text) : 0;
    // Offsets count bytes, so the text is cut first and decoded afterwards: a character of two
    // bytes would shift every later offset in a decoded string. HTML pieces go in as markup; text
    // pieces are escaped so that a '<' shows as a character.
    const auto piece = [&](std::size_t from, std::size_t to) {
        const QString part = local(text.substr(from, to - from));
        return html ? part : part.toHtmlEscaped();
    };

    PreviewPage page;
    QString& out = page.html;
    std::size_t at = 0;
    for (const PreviewMark& mark : preview.marks) {
        // Skips a mark that overlaps the one before. After a mark at 10 with length 4, `at` is 14,
        // so a mark at 12 is dropped rather than copying bytes twice.
        if (mark.offset < at)
            continue;
        out += piece(at, mark.offset);
        at = mark.offset;
        const bool missing = mark.kind == PreviewMark::Kind::MissingAnswer;
        const QString content =
            missing ? fieldLabel(*mark.field).toHtmlEscaped() : piece(mark.offset, mark.offset + mark.length);
        at += mark.length;
        // Markup inserted in a tag or the title would break the page. Such a mark is only counted:
        // a kept placeholder stays as plain content, a missing answer leaves nothing.
        if (html && (mark.offset < visibleFrom || insideTag(text, mark.offset))) {
            ++page.hidden;
            if (!missing)
                out += content;
            continue;
        }
        // Counting comes before the anchor is written, so the first drawn mark is number 1. Hidden
        // marks take no number, which leaves no gaps for showNextMark() to land in.
        ++(missing ? page.missing : page.kept);
        out += QStringLiteral("<a name=\"%1%2\"></a>").arg(QLatin1String(kMarkAnchor)).arg(page.missing + page.kept);
        // An empty list's mark stands where its items would: in an HTML letter, a block of its own.
        const bool emptyList = missing && fieldInfo(*mark.field).kind == FieldKind::List && html;
        if (missing)
            out += QStringLiteral("%4<a href=\"%1:%2\">%3</a>%5")
                       .arg(QLatin1String(kQuestionScheme))
                       .arg(static_cast<int>(*mark.field))
                       .arg(span(kMissingStyle, content))
                       .arg(emptyList ? QStringLiteral("<div>") : QString(),
                            emptyList ? QStringLiteral("</div>") : QString());
        else
            out += span(kKeptStyle, content);
    }
    // The rest after the last mark, or the entire letter when there are no marks.
    out += piece(at, text.size());
    if (html) {
        out = withoutBlankTextBetweenBlocks(out);
        return page;
    }
    out.remove(QLatin1Char('\r'));
    // The <pre> keeps the lines and blanks. Left to itself it may be drawn in a family that is
    // not fixed-pitch on some systems: the family chosen to be fixed-pitch is named here.
    out = QStringLiteral("<pre style=\"font-family:'%1'\">").arg(fixedPitchFont().family()) + out +
          QStringLiteral("</pre>");
    return page;
}

PreviewWindow::PreviewWindow(const ProjectRecord& record, std::filesystem::path templateFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_record(record), m_templateFolder(std::move(templateFolder))
{
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(tr("Letter Preview - Quillomat"));
    fitToWorkArea();
    // Escape closes it, as it closes a dialog.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    close->setObjectName(QStringLiteral("previewClose"));
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* letterLabel = new QLabel(tr("&Letter:"), this);
    m_letter = new QComboBox(this);
    m_letter->setObjectName(QStringLiteral("previewLetter"));
    m_letter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_letter->setMinimumContentsLength(40);
    letterLabel->setBuddy(m_letter);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("previewKind"));
    m_kind->addItem(tr("HTML letter"), static_cast<int>(TemplateKind::Html));
    m_kind->addItem(tr("Text letter"), static_cast<int>(TemplateKind::Text));
    m_refresh = new QPushButton(tr("&Refresh"), this);
    m_refresh->setObjectName(QStringLiteral("previewRefresh"));
    row->addWidget(letterLabel);
    row->addWidget(m_letter, 1);
    row->addWidget(m_kind);
    row->addWidget(m_refresh);
    m_next = new QPushButton(tr("&Next Mark"), this);
    m_next->setObjectName(QStringLiteral("previewNextMark"));
    m_next->setToolTip(tr("Scroll to the next missing answer or kept placeholder"));
    row->addWidget(m_next);
    layout->addLayout(row);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("previewStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    m_view = new QTextBrowser(this);
    m_view->setObjectName(QStringLiteral("previewView"));
    // A preview follows no link: the letter's links are for its readers.
    m_view->setOpenLinks(false);
    m_view->setOpenExternalLinks(false);
    layout->addWidget(m_view, 1);

    fillLetterList();
    connect(m_letter, &QComboBox::currentIndexChanged, this, &PreviewWindow::refresh);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &PreviewWindow::refresh);
    connect(m_refresh, &QPushButton::clicked, this, &PreviewWindow::refresh);
    connect(m_next, &QPushButton::clicked, this, &PreviewWindow::showNextMark);
    // With link opening switched off the browser still reports clicks, and they arrive here.
    // "quillomat-question:7" yields scheme and path "7"; the letter's own links have other schemes
    // and are ignored. The range check comes before the cast so that no number outside the fields
    // becomes a Field.
    connect(m_view, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        bool number = false;
        const int field = url.path().toInt(&number);
        if (url.scheme() == QLatin1String(kQuestionScheme) && number && field >= 0 && field < int(kFieldCount))
            emit questionChosen(static_cast<Field>(field));
    });
}

void PreviewWindow::fitToWorkArea()
{
    // 820 by 680 where there is room; on a smaller work area (a small screen, a large scale)
    // nine tenths of it, so that the whole window and its title bar stay in view.
    const QScreen* screen =
        parentWidget() && parentWidget()->screen() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    QSize size(820, 680);
    if (screen) {
        const QRect available = screen->availableGeometry();
        // On a work area of 1024 by 600, nine tenths allow 540 in height, so the window becomes
        // 820 by 540. Each side is limited separately.
        size = size.boundedTo(available.size() * 9 / 10);
        QRect frame(QPoint(0, 0), size);
        frame.moveCenter(available.center());
        move(frame.topLeft());
    }
    resize(size);
    // Bounded by the chosen size, so that on a tiny screen the minimum cannot push the window
    // beyond what was just fitted.
    setMinimumSize(size.boundedTo(QSize(320, 240)));
}

// Refills the list only when the folder really changes, which spares rereading the README and
// templates. The displayed letter stays as it is until the next refresh() or showLetter().
void PreviewWindow::setTemplateFolder(std::filesystem::path folder)
{
    if (folder == m_templateFolder)
        return;
    m_templateFolder = std::move(folder);
    fillLetterList();
}

void PreviewWindow::fillLetterList()
{
    std::map<int, std::string> angles;
    try {
        angles = letterAngles(readFile(m_templateFolder / "README.md"));
    } catch (const FileError&) {
        // A template folder of one's own may have no README: the templates' titles serve.
    }
    const int current = m_letter->currentIndex();
    // Clearing and refilling changes the current index; unblocked, that would run refresh() on a
    // half-built list.
    const QSignalBlocker blocker(m_letter);
    m_letter->clear();
    for (int n = 1; n <= kTemplatesPerKind; ++n) {
        std::string title;
        if (const auto angle = angles.find(n); angle != angles.end()) {
            title = angle->second;
        } else {
            // Tries the HTML template, then the text one. An unreadable file leaves the title
            // empty and the loop goes on; if both fail, the entry shows its number without a
            // title.
            for (const TemplateKind kind : {TemplateKind::Html, TemplateKind::Text}) {
                try {
                    title = templateTitle(readFile(m_templateFolder / TemplateEntry{n, kind}.fileName()));
                } catch (const FileError&) {
                }
                if (!title.empty())
                    break;
            }
        }
        m_letter->addItem(QStringLiteral("%1 — %2").arg(n).arg(QString::fromUtf8(title)), n);
    }
    // The list has the same numbers in the same order each time, so the old index still means the
    // same letter. Before the first fill the index is -1, and letter 1 is chosen.
    m_letter->setCurrentIndex(current < 0 ? 0 : current);
}

void PreviewWindow::showLetter(int number, TemplateKind kind)
{
    // Both boxes are blocked so that changing letter and kind causes one refresh, not one with the
    // new letter and the old kind. The explicit refresh() also runs when neither changed, to pick
    // up new answers.
    const QSignalBlocker letterBlocker(m_letter);
    const QSignalBlocker kindBlocker(m_kind);
    m_letter->setCurrentIndex(m_letter->findData(number));
    m_kind->setCurrentIndex(m_kind->findData(static_cast<int>(kind)));
    refresh();
}

void PreviewWindow::refresh()
{
    const TemplateEntry entry{m_letter->currentData().toInt(),
                              static_cast<TemplateKind>(m_kind->currentData().toInt())};
    const std::filesystem::path path = m_templateFolder / entry.fileName();
    m_page = {};
    m_markShown = 0;
    m_next->setEnabled(false);
    m_shown = {};
    std::string bytes;
    try {
        bytes = readFile(path);
    } catch (const FileError& error) {
        showError(error.as(FileError::Role::Template));
        return;
    }
    m_shown = previewLetter(bytes, entry.kind, m_record, systemCodePage());
    // An oversized letter is reported by a flag, not an exception, so the error is built here to
    // reach the same display as a failed read.
    if (m_shown.tooLarge) {
        showError(FileError(FileError::Kind::TooLarge, path,
                            tooLargeCause(bytes, entry.kind, m_record, systemCodePage()), FileError::Role::Template));
        return;
    }
    m_page = previewPage(m_shown, entry.kind);
    // Hidden marks are left out: they have no anchor to scroll to.
    m_next->setEnabled(m_page.missing + m_page.kept > 0);

    // setHtml() goes back to the top, so the position is saved before and restored after, keeping
    // the reader's place when an answer changes.
    const int scroll = m_view->verticalScrollBar() ? m_view->verticalScrollBar()->value() : 0;
    if (entry.kind == TemplateKind::Text)
        m_view->document()->setDefaultFont(fixedPitchFont());
    else
        m_view->document()->setDefaultFont(font());
    m_view->setHtml(m_page.html);
    m_view->verticalScrollBar()->setValue(scroll);

    // Two missing answers and one kept placeholder give two parts joined by "; ". A hidden mark
    // alone also makes a part, so the "Nothing is missing" text needs all three counts at zero.
    QStringList parts;
    if (m_page.missing > 0)
        parts << (m_page.missing == 1 ? tr("1 place where an answer is missing (yellow)")
                                      : tr("%1 places where an answer is missing (yellow)").arg(m_page.missing));
    if (m_page.kept > 0)
        parts << (m_page.kept == 1 ? tr("1 placeholder left as written (red)")
                                   : tr("%1 placeholders left as written (red)").arg(m_page.kept));
    if (m_page.hidden > 0)
        parts
            << (m_page.hidden == 1
                    ? tr("1 more in the page title or a link address, where it cannot be shown")
                    : tr("%1 more in the page title or link addresses, where they cannot be shown").arg(m_page.hidden));
    m_status->setText(
        parts.isEmpty()
            ? tr("%1 as it will be written. Nothing is missing.").arg(QString::fromStdString(entry.fileName()))
            : tr("%1 as it will be written, with %2.")
                  .arg(QString::fromStdString(entry.fileName()), parts.join(tr("; "))));
}

void PreviewWindow::showError(const FileError& error)
{
    // Clears the view so that the previous letter does not stay on display beneath an error about
    // another.
    m_view->clear();
    m_status->setText(QString::fromLocal8Bit(withFullStop(fileErrorText(error))));
}

void PreviewWindow::showNextMark()
{
    const int marks = m_page.missing + m_page.kept;
    if (marks == 0)
        return;
    // Steps through 1 to `marks` and wraps: with three marks, 0 leads to 1, then 2, 3 and 1 again.
    // The zero check above also keeps the remainder from dividing by zero.
    m_markShown = m_markShown % marks + 1;
    m_view->scrollToAnchor(QLatin1String(kMarkAnchor) + QString::number(m_markShown));
}

} // namespace quillomat
