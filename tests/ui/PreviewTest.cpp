// The preview of one letter: opened from the Project menu and the Finish page, the HTML
// letter rendered and the text letter wrapped as written, missing answers and kept
// placeholders marked, following edits on Refresh, and nothing written.

#include "UiTestSupport.h"
#include "model/Catalogue.h"
#include "ui/PreviewWindow.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCursor>
#include <algorithm>
#include <memory>

using namespace quillomat;
using namespace quillomat::test;

// Shows one letter in the preview window and compares what it displays, counts and says with
// templates written for the test. Before each test, init opens the main window, lays down the
// templates and answers only the topic and the output folder, so the product and the lists start
// out missing. A test opens the preview by the menu action or the Finish page button, finds its
// widgets by object name, and reads the counters and HTML from page() and the unmarked text from
// shownLetter(). Edits reach an open preview only after Refresh or a second opening, so a test has
// to do one of these before checking again.
class PreviewTest : public QObject, protected WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpTestApplication(); }

    void init()
    {
        QVERIFY(openWindow(true));
        // The generated set must be written first: the calls below put their own content in
        // Template1.html, Template2.txt and the README, while the remaining templates keep the
        // generated text.
        QVERIFY(makeTemplates(inTemp(QStringLiteral("Templates")), true, true, kTemplatesPerKind));
        // One template holds each case the marks distinguish: an answered placeholder, a missing
        // answer, a placeholder left as written, an empty list, and placeholders in the title and
        // in a link address.
        QVERIFY(writeText(inTemp(QStringLiteral("Templates/Template1.html")),
                          "<html><head><title>&lt;product&gt;</title></head><body>\r\n"
                          "<p>About &lt;activity&gt; with <b>&lt;product&gt;</b>: &lt;fact 4&gt;.</p>\r\n"
                          "<ul>\r\n<li>&lt;discovery #&gt;</li>\r\n</ul>\r\n"
                          "<p><a href=\"&lt;location&gt;\">Order</a></p></body></html>\r\n"));
        QVERIFY(writeText(inTemp(QStringLiteral("Templates/Template2.txt")),
                          "Dear reader of <activity>,\r\n"
                          "This one sentence about <activity> with <product> is long enough that the program wraps it "
                          "at sixty-five columns, as it wraps every line of a text letter.\r\n"
                          "- <discovery #..3>\r\n<product>\r\n"));
        // The letter list takes its labels from the Angle column, not from Title: row 1 shows up
        // as "1 — launch email". Letters 3 and 4 have no row here, so their labels come from the
        // template's own title.
        QVERIFY(writeText(inTemp(QStringLiteral("Templates/README.md")),
                          "| # | Title | Angle | Length |\n|---:|---|---|---|\n"
                          "| 1 | \\<product> now | launch email | short |\n"
                          "| 2 | Letter two | story letter | long |\n"));
        // The folder is only named, not created, so the tests can tell from its absence that a
        // preview wrote nothing.
        m_wizard->line("OutputDirectory")->setText(inTemp(QStringLiteral("Letters")));
        m_wizard->line("Topic")->setText(QStringLiteral("golf"));
    }

    void cleanup()
    {
        const QString leftOver = closeWindow();
        QVERIFY2(leftOver.isEmpty(), qPrintable(leftOver));
    }

    void htmlLetterWithMarks()
    {
        // Without a README row, letter 3 is labelled by its title: the entities are decoded, the
        // en dash becomes a plain hyphen, and the result is "3 — <product> - now".
        QVERIFY(writeText(inTemp(QStringLiteral("Templates/Template3.html")),
                          "<html><head><title>&lt;product&gt; &ndash; now</title></head></html>\r\n"));
        Wizard& w = *m_wizard;
        w.action("actionPreview")->trigger();
        PreviewWindow* preview = w.form->previewWindow();
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        auto* letters = preview->findChild<QComboBox*>(QStringLiteral("previewLetter"));
        QCOMPARE(letters->count(), kTemplatesPerKind);
        QCOMPARE(letters->itemText(0), QStringLiteral("1 — launch email"));
        QCOMPARE(letters->itemText(1), QStringLiteral("2 — story letter"));
        QCOMPARE(letters->itemText(2), QStringLiteral("3 — <product> - now"));
        // The topic is already "golf", yet the label still reads <activity>: placeholders in
        // labels are not filled in.
        QCOMPARE(letters->itemText(3), QStringLiteral("4 — Letter 4 about <activity>"));

        auto* view = preview->findChild<QTextBrowser*>(QStringLiteral("previewView"));
        // Rendered: the tags are gone, the answer is in, the missing product, the empty list
        // (where its items would stand) and the kept placeholder are marked; the empty link
        // address is no mark; no blank line between blocks.
        QCOMPARE(view->toPlainText().trimmed(),
                 QStringLiteral("About golf with %1: <fact 4>.\n%2\nOrder").arg(productMark(), discoveriesMark()));
        // The three counters do not overlap. The product in the body and the empty list make 2
        // missing, <fact 4> makes 1 kept, and the product in the title and the location in the
        // link make 2 hidden. The status line below repeats the same numbers.
        QCOMPARE(preview->page().missing, 2);
        QCOMPARE(preview->page().kept, 1);
        QCOMPARE(preview->page().hidden, 2); // the title, the link address
        const QString& html = preview->page().html;
        QVERIFY2(html.contains(QStringLiteral("<a href=\"\">")), qPrintable(html));
        QVERIFY(html.contains(QStringLiteral("<title></title>")));
        // The first mark carries a numbered anchor and a link that ends in the field's enum value.
        // aMarkLeadsToItsQuestion sends an address of the same form. The mark's text contains
        // quotes, so it has to be escaped before it is looked for in the HTML.
        QVERIFY2(
            html.contains(QStringLiteral("<a name=\"quillomat-mark-1\"></a><a href=\"quillomat-question:%1\"><span "
                                         "style=\"background-color:#ffd54f;color:#000000;font-weight:bold\">")
                              .arg(int(Field::Product)) +
                          productMark().toHtmlEscaped()),
            qPrintable(html));
        // Marks of both colours share one numbering in the order of the letter, so <fact 4> is
        // mark 2, ahead of the list. It has no link because no question belongs to it.
        QVERIFY(
            html.contains(QStringLiteral("<a name=\"quillomat-mark-2\"></a><span "
                                         "style=\"background-color:#ff8a80;color:#000000;font-weight:bold\">&lt;fact "
                                         "4&gt;")));
        QCOMPARE(preview->findChild<QLabel*>(QStringLiteral("previewStatus"))->text(),
                 QStringLiteral("Template1.html as it will be written, with 2 places where an answer is missing "
                                "(yellow); 1 placeholder left as written (red); 2 more in the page title or link "
                                "addresses, where they cannot be shown."));
        QVERIFY(!QDir(inTemp(QStringLiteral("Letters"))).exists());
    }

    // What the preview shows is the letter the run then writes, byte for byte: repeated
    // lines, wrapping, removed and kept placeholders included.
    void equalsTheWrittenLetter_data()
    {
        // Numbers 1 and 2 match the templates that init writes by hand, one per kind. The kind
        // travels as an int and is cast back when the test builds its entry.
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("kind");
        QTest::addRow("html") << 1 << int(TemplateKind::Html);
        QTest::addRow("text") << 2 << int(TemplateKind::Text);
    }

    // Shows the letter first, then lets the program write it, and only then compares the two, so
    // the preview cannot have copied its text from the output.
    void equalsTheWrittenLetter()
    {
        QFETCH(int, number);
        QFETCH(int, kind);
        const TemplateEntry entry{number, static_cast<TemplateKind>(kind)};
        Wizard& w = *m_wizard;
        // Four items are one more than the 3 named in the text template's list placeholder, so
        // preview and run must also agree on what happens to the extra one.
        w.list("Discoveries")->setPlainText(QStringLiteral("first\nsecond\nthird\nfourth"));
        w.pages()->setCurrentIndex(kFinishPage);
        QTest::mouseClick(w.find<QPushButton>(QStringLiteral("previewButton")), Qt::LeftButton);
        PreviewWindow* preview = w.form->previewWindow();
        QVERIFY(preview);
        preview->showLetter(entry.number, entry.kind);
        // Makes sure the compared letter does contain marks; otherwise the byte comparison would
        // not show that marks stay out of shownLetter().
        QVERIFY(preview->page().missing > 0);
        QVERIFY(!QDir(inTemp(QStringLiteral("Letters"))).exists());

        QTest::mouseClick(w.button("Button1"), Qt::LeftButton);
        QCOMPARE(w.dialogs.checks.size(), 1);
        const QByteArray written =
            readText(inTemp(QStringLiteral("Letters/") + QString::fromStdString(entry.fileName())));
        QVERIFY(!written.isEmpty());
        QCOMPARE(QByteArray::fromStdString(preview->shownLetter().text), written);
        if (entry.kind == TemplateKind::Text) {
            // The view ends its lines with a bare newline and the file with CR LF, so the carriage
            // returns and the mark are removed, and outer white space trimmed, before the two are
            // compared.
            auto* view = preview->findChild<QTextBrowser*>(QStringLiteral("previewView"));
            // The text as written, with the missing product's name marked where it goes.
            QCOMPARE(view->toPlainText().remove(productMark()).trimmed(),
                     QString::fromUtf8(written).remove(QLatin1Char('\r')).trimmed());
            // What the reader sees: the font the letter's characters are drawn in is
            // fixed-pitch wherever the machine has any fixed-pitch family at all.
            QTextCursor cursor(view->document());
            // A cursor's charFormat() describes the character before it, so it has to step past
            // the first character to read that character's font.
            cursor.movePosition(QTextCursor::NextCharacter);
            // The character format may set only part of a font; resolve() takes the rest from the
            // document's default font.
            const QFont shown = cursor.charFormat().font().resolve(view->document()->defaultFont());
            const QStringList families = QFontDatabase::families();
            // QFontInfo reports the font actually matched, not the one asked for. On a machine
            // with no fixed-pitch family the expected value becomes false instead of failing the
            // test.
            const bool anyFixed = std::any_of(families.begin(), families.end(), [](const QString& family) {
                return QFontInfo(QFont(family)).fixedPitch();
            });
            QCOMPARE(QFontInfo(shown).fixedPitch(), anyFixed);
            QCOMPARE(shown.family(), fixedPitchFont().family());
        }
    }

    // The choice itself, on made-up families: a family that only calls itself "Mono" is
    // passed over for the first that really draws fixed.
    void fixedPitchFamilyIsTheFirstThatDrawsFixed()
    {
        // Replaces the real font check, so the result does not depend on the installed fonts: only
        // "Sans Mono Fixed" counts as fixed, and "Sans Mono" must be skipped although it stands
        // first.
        const auto fixed = [](const QString& family) { return family == QStringLiteral("Sans Mono Fixed"); };
        QCOMPARE(
            firstFixedPitchFamily(
                {QStringLiteral("Sans Mono"), QStringLiteral("Sans Mono Fixed"), QStringLiteral("Other Fixed")}, fixed),
            QStringLiteral("Sans Mono Fixed"));
        // With no family that passes the check, the result is an empty string.
        QCOMPARE(firstFixedPitchFamily({QStringLiteral("Sans Mono")}, fixed), QString());
    }

    void followsEdits()
    {
        Wizard& w = *m_wizard;
        w.action("actionPreview")->trigger();
        PreviewWindow* preview = w.form->previewWindow();
        auto* view = preview->findChild<QTextBrowser*>(QStringLiteral("previewView"));
        QVERIFY(view->toPlainText().contains(productMark()));

        // Both missing answers are supplied, but the view must keep its old mark until Refresh is
        // clicked.
        w.line("Product")->setText(QStringLiteral("The Swing Book"));
        w.list("Discoveries")->setPlainText(QStringLiteral("a steadier swing"));
        QVERIFY(view->toPlainText().contains(productMark()));
        QTest::mouseClick(preview->findChild<QPushButton*>(QStringLiteral("previewRefresh")), Qt::LeftButton);
        QVERIFY(view->toPlainText().contains(QStringLiteral("About golf with The Swing Book")));
        QCOMPARE(preview->page().missing, 0);
        // The title now has its product, so hidden falls from 2 to 1; the link address stays empty
        // until the location is set below.
        QCOMPARE(preview->page().hidden, 1); // the link address

        // Reopening refreshes the same window.
        w.line("Location")->setText(QStringLiteral("https://example.com/"));
        w.action("actionPreview")->trigger();
        QCOMPARE(w.form->previewWindow(), preview);
        QCOMPARE(preview->page().hidden, 0);
    }

    // Where no letter can be shown, the status line says why, in the run's own words.
    void missingTemplateIsSaid()
    {
        QVERIFY(QFile::remove(inTemp(QStringLiteral("Templates/Template1.html"))));
        m_wizard->action("actionPreview")->trigger();
        PreviewWindow* preview = m_wizard->form->previewWindow();
        QCOMPARE(preview->findChild<QLabel*>(QStringLiteral("previewStatus"))->text(),
                 QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                     .arg(inTemp(QStringLiteral("Templates/Template1.html"))));
        QVERIFY(preview->findChild<QTextBrowser*>(QStringLiteral("previewView"))->toPlainText().isEmpty());
    }

    // Feeds the letter a chain of seven answers, each naming the next placeholder 16 times. Filled
    // to the end, one placeholder would become 16^7 = 268,435,456 copies of "a long end", so
    // filling must stop on the size limit and not run to completion.
    void letterTooLargeIsSaid()
    {
        Wizard& w = *m_wizard;
        // Sixteen times the next placeholder in every answer: each step multiplies the letter.
        const std::pair<const char*, const char*> answers[] = {
            {"Topic", "<experts>"},   {"Experts", "<product>"},        {"Product", "<name>"},
            {"Site", "<location>"},   {"Location", "<practitioners>"}, {"practitioners", "<not one>"},
            {"not_one", "a long end"}};
        for (const auto& [field, next] : answers)
            w.line(field)->setText(QString::fromLatin1(next).repeated(16));
        w.action("actionPreview")->trigger();
        PreviewWindow* preview = w.form->previewWindow();
        preview->showLetter(2, TemplateKind::Text);
        QCOMPARE(preview->findChild<QLabel*>(QStringLiteral("previewStatus"))->text(),
                 QStringLiteral("The letter of template \"%1\" would grow past 64 MB: the answers name placeholders "
                                "that are filled again and again. No letter was written for it.")
                     .arg(inTemp(QStringLiteral("Templates/Template2.txt"))));
        QVERIFY(preview->shownLetter().tooLarge);
    }

    // The preview fits the screen's work area, can be resized, and Escape closes it.
    void fitsTheScreenAndClosesWithEscape()
    {
        Wizard& w = *m_wizard;
        w.action("actionPreview")->trigger();
        // A QPointer turns null if closing deletes the window, so the last check can accept a
        // deleted window as well as a hidden one.
        QPointer<PreviewWindow> preview = w.form->previewWindow();
        QVERIFY(preview);
        QVERIFY(QTest::qWaitForWindowExposed(preview.data()));
        const QRect available = preview->screen()->availableGeometry();
        // Either rectangle inside the work area is enough: frameGeometry() includes the window
        // frame, geometry() does not.
        QVERIFY2(available.contains(preview->frameGeometry()) || available.contains(preview->geometry()),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(preview->width())
                                .arg(preview->height())
                                .arg(available.width())
                                .arg(available.height())));
        QVERIFY(preview->minimumSize() != preview->maximumSize());
        QVERIFY(preview->windowTitle().contains(QStringLiteral("Quillomat")));

        preview->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(preview.data()));
        // The key goes to the text view, not to the window, so this also shows that the view does
        // not swallow Escape.
        QTest::keyClick(preview->findChild<QTextBrowser*>(QStringLiteral("previewView")), Qt::Key_Escape);
        QTRY_VERIFY(!preview || !preview->isVisible());
    }

    // A missing answer's mark leads to its question in the main window.
    void aMarkLeadsToItsQuestion()
    {
        Wizard& w = *m_wizard;
        w.action("actionPreview")->trigger();
        PreviewWindow* preview = w.form->previewWindow();
        auto* view = preview->findChild<QTextBrowser*>(QStringLiteral("previewView"));
        // With openLinks on, QTextBrowser would try to load the address itself instead of leaving
        // it to the handler of anchorClicked.
        QVERIFY(!view->openLinks());
        emit view->anchorClicked(QUrl(QStringLiteral("quillomat-question:%1").arg(int(Field::Product))));
        QCOMPARE(w.pages()->currentIndex(), fieldInfo(Field::Product).page);
        // Focus may arrive only after further events, hence the retrying comparison; the cast
        // gives both sides the same pointer type.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.line("Product")));
        // Anything else is no question.
        emit view->anchorClicked(QUrl(QStringLiteral("quillomat-question:9999")));
        emit view->anchorClicked(QUrl(QStringLiteral("https://example.com/")));
        QCOMPARE(w.pages()->currentIndex(), fieldInfo(Field::Product).page);
    }

private:
    // The wording is spelled out, not built from the catalogue, so a changed question or page
    // title shows up as a failure.
    static QString productMark()
    {
        return QStringLiteral("[\"What is the name of your product?\" on the page \"General\"]");
    }

    static QString discoveriesMark()
    {
        return QStringLiteral("[\"What are the benefits your readers will uncover in your product? (one benefit per "
                              "line)\" on the page \"Benefits\"]");
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
QUILLOMAT_UI_TEST(PreviewTest);
#include "PreviewTest.moc"
