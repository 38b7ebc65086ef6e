// The grey line under each question: a sentence of the letters with the answers in place,
// following the user's typing.

#include "UiTestSupport.h"

#include <QLabel>

namespace quillomat::test {

// Types answers into the wizard and reads the label under a question, which shows a sentence of
// the letters with given answers in place and open ones in brackets. Before each test, init writes
// two small templates to a temporary folder and shows the window on it, so the expected sentences
// come from those templates. A test brings up a question's page before typing there. QObject has
// to stay the first base class, as moc requires.
class AnswerContextTest : public QObject, private WindowFixture
{
    Q_OBJECT

private:
    // The label is named after its field, so "Product" finds "ProductContext". Upper and lower
    // case count.
    QLabel* contextLine(const char* field) const
    {
        return m_wizard->find<QLabel>(QString::fromLatin1(field) + QStringLiteral("Context"));
    }

private slots:
    void initTestCase() { setUpTestApplication(); }

    void init()
    {
        // Cleared before the window opens, so that it can't start from settings an earlier test
        // left.
        clearSettings();
        QVERIFY(openWindow(true));
        // Both letters share the first sentence; the second is one letter's own.
        const QByteArray shared = QByteArrayLiteral("Order <product> now, made for <practitioners>.\r\n"
                                                    "* <fact #> (from <product>)\r\n");
        QVERIFY(QDir().mkpath(inTempPath(QStringLiteral("Templates"))));
        // <product> stands in three lines of this template. The tests expect its label to show the
        // first, which both letters have.
        QVERIFY(writeText(inTempPath(QStringLiteral("Templates/Template1.txt")),
                          shared + QByteArrayLiteral("Only here: <product> again.\r\n")));
        QVERIFY(writeText(inTempPath(QStringLiteral("Templates/Template2.txt")), shared));
        QVERIFY(showWithRunsIn(*m_wizard, m_temp->path()));
    }

    void cleanup() { QCOMPARE(closeWindow(), QString()); }

    void typingUpdatesTheLine()
    {
        Wizard& w = *m_wizard;
        w.pages()->setCurrentIndex(fieldInfo(Field::Product).page);
        QLabel* product = contextLine("Product");
        QVERIFY(product);
        // With nothing answered yet, the placeholders show their names in square brackets.
        QCOMPARE(product->text(), QStringLiteral("Order [product] now, made for [practitioners]."));
        // The line is read, never a stop of the Tab order.
        QCOMPARE(product->focusPolicy(), Qt::NoFocus);
        QCOMPARE(product->textInteractionFlags(), Qt::NoTextInteraction);

        w.line("Product")->setFocus();
        QTest::keyClicks(w.line("Product"), QStringLiteral("Crumb"));
        // Read straight after the keys without waiting, so the label must already have followed
        // the typing.
        QCOMPARE(product->text(), QStringLiteral("Order Crumb now, made for [practitioners]."));
        // Another question's line that holds the same answer follows it too.
        QCOMPARE(contextLine("practitioners")->text(), product->text());
        QTest::keyClick(w.line("Product"), Qt::Key_Backspace);
        QCOMPARE(product->text(), QStringLiteral("Order Crum now, made for [practitioners]."));
    }

    void listShowsItsFirstItemAndHowManyMore()
    {
        Wizard& w = *m_wizard;
        w.pages()->setCurrentIndex(fieldInfo(Field::Facts).page);
        QLabel* facts = contextLine("Facts");
        // The "#" of the list placeholder is dropped: "<fact #>" reads "[fact]" while the list is
        // empty.
        QCOMPARE(facts->text(), QStringLiteral("* [fact] (from [product])"));
        QPlainTextEdit* list = w.list("Facts");
        list->setFocus();
        QTest::keyClicks(list, QStringLiteral("Bread keeps"));
        QCOMPARE(facts->text(), QStringLiteral("* Bread keeps (from [product])"));
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClicks(list, QStringLiteral("Salt"));
        QTest::keyClick(list, Qt::Key_Return);
        QTest::keyClicks(list, QStringLiteral("Time"));
        // Three lines were typed; the first is shown and the other 3 - 1 = 2 are counted.
        QCOMPARE(facts->text(), QStringLiteral("* Bread keeps (from [product]) ... and 2 more"));
    }

    // An answer given on one page shows in the lines of another once that page is shown.
    void answersOfOtherPagesShowOnTheirPage()
    {
        Wizard& w = *m_wizard;
        w.pages()->setCurrentIndex(fieldInfo(Field::Product).page);
        w.line("Product")->setFocus();
        QTest::keyClicks(w.line("Product"), QStringLiteral("Crumb"));
        w.pages()->setCurrentIndex(fieldInfo(Field::Facts).page);
        QCOMPARE(contextLine("Facts")->text(), QStringLiteral("* [fact] (from Crumb)"));
    }

    void longSentenceIsElidedWithItsWholeTextInTheTooltip()
    {
        Wizard& w = *m_wizard;
        w.pages()->setCurrentIndex(fieldInfo(Field::Product).page);
        // 150 wide letters make the sentence too long for the label.
        const QString answer = QString(150, QLatin1Char('w'));
        w.line("Product")->setFocus();
        QTest::keyClicks(w.line("Product"), answer);
        QLabel* product = contextLine("Product");
        const QString whole = QStringLiteral("Order %1 now, made for [practitioners].").arg(answer);
        // 0x2026 is the ellipsis character that Qt puts in place of the cut text.
        QVERIFY(product->text().endsWith(QChar(0x2026)));
        // Measured in the label's own font, so the result doesn't hang on which fonts the machine
        // has.
        QVERIFY(product->fontMetrics().horizontalAdvance(product->text()) <= product->width());
        QCOMPARE(product->toolTip(), whole);
    }

private:
    QString inTempPath(const QString& name) const { return inTemp(name); }
};

QUILLOMAT_UI_TEST(AnswerContextTest);

} // namespace quillomat::test

#include "AnswerContextTest.moc"
