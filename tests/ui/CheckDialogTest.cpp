// The check before a run, in the window: no dialog for a complete project, the findings in
// plain words, going to the question a finding concerns, going back, producing anyway; and
// the check dialog itself, driven through its buttons.

#include "ui/CheckDialog.h"

#include "UiTestSupport.h"
#include "generation/Check.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <memory>

using namespace quillomat;
using namespace quillomat::test;

using Kind = ScriptedDialogs::Kind;

// Exercises the check that comes before letters are produced, first through the wizard and then in
// CheckDialog alone. In the wizard tests nothing waits for a user: answers are queued in
// w.dialogs, and what would have been on screen is read back from its checks and shown lists. The
// queues must therefore be filled before the click or trigger that starts a run. init gives each
// test a new window and new templates, and the tests then set the answers that cause or avoid
// findings. dialogButtons needs no wizard: it builds findings by hand and presses the dialog's
// buttons.
class CheckDialogTest : public QObject, protected WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpTestApplication(); }

    void init()
    {
        QVERIFY(openWindow(true));
        // Has to run before the loop below, which replaces two of the text templates made here
        // with its own.
        QVERIFY(makeTemplates(inTemp(QStringLiteral("Templates")), true, true, kTemplatesPerKind));
        // Letters 5 and 11 show discoveries 1 to 4 by number; every letter shows the topic.
        for (const char* name : {"Template5.txt", "Template11.txt"})
            QVERIFY(
                writeText(inTemp(QStringLiteral("Templates/") + QLatin1String(name)),
                          "About <activity>\r\n<discovery 1>, <discovery 2>, <discovery 3>\r\n- <discovery 4>\r\n"));
        // A relative name; the tests look for the letters in "Letters" under the temporary folder.
        m_wizard->line("OutputDirectory")->setText(QStringLiteral("Letters"));
    }

    void cleanup()
    {
        const QString leftOver = closeWindow();
        // Whatever closeWindow reports as left over becomes the failure message.
        QVERIFY2(leftOver.isEmpty(), qPrintable(leftOver));
    }

    void noDialogForACompleteProject()
    {
        Wizard& w = *m_wizard;
        w.line("Topic")->setText(QStringLiteral("golf"));
        // Four items are needed, since letters 5 and 11 name discoveries up to 4. The topic above
        // is in lower case because a capital would bring up advice, and with it the dialog.
        w.list("Discoveries")->setPlainText(QStringLiteral("a\nb\nc\nd"));
        w.pages()->setCurrentIndex(kFinishPage);
        // The finish page has to be showing for a mouse click to reach the button.
        QTest::mouseClick(w.button("Button1"), Qt::LeftButton);

        QVERIFY(w.dialogs.checks.isEmpty());
        QCOMPARE(w.dialogs.shownOf(Kind::Message).size(), 1);
        // One letter per template, in both kinds, hence twice the number per kind.
        QCOMPARE(QDir(inTemp(QStringLiteral("Letters"))).entryList(QDir::Files).size(), 2 * kTemplatesPerKind);
    }

    void findingsInPlainWordsAndGoBack()
    {
        Wizard& w = *m_wizard;
        // The final line break adds no item: the finding says 2 items are listed. Items 3 and 4
        // are then missing, and the topic is left empty for the other finding.
        w.list("Discoveries")->setPlainText(QStringLiteral("a\nb\n"));
        w.dialogs.checkAnswers.enqueue({CheckAnswer::Action::GoBack, std::nullopt});
        w.pages()->setCurrentIndex(kFinishPage);
        QTest::mouseClick(w.button("Button1"), Qt::LeftButton);

        // Headings and findings are entries of the same list, so two findings under two headings
        // make four strings. The topic counts 50 letters although it is in templates of both
        // kinds, because a letter's text and HTML versions count once.
        QCOMPARE(w.dialogs.checks.size(), 1);
        // The words are quillomat-cli check's, with each question named as the window shows it.
        QCOMPARE(
            w.dialogs.checks[0],
            (QStringList{QStringLiteral("Unanswered questions:"),
                         QStringLiteral("\"What is your topic, field?\" on the page \"General\": no answer, used "
                                        "by 50 letters."),
                         QStringLiteral("Lists:"),
                         QStringLiteral("\"What are the benefits your readers will uncover in your product? (one "
                                        "benefit per line)\" on the page \"Benefits\": 2 items listed, but letters "
                                        "5, 11 name items 3, 4.")}));
        // Findings never name a question by its key.
        for (const QString& line : w.dialogs.checks[0])
            QVERIFY2(!line.contains(QStringLiteral("Topic")) && !line.contains(QStringLiteral("Discoveries")),
                     qPrintable(line));
        // Going back writes nothing and stays where the user was.
        QVERIFY(w.dialogs.shown.isEmpty());
        // The folder itself must be absent, not just empty: the check comes before anything is
        // created on disk.
        QVERIFY(!QDir(inTemp(QStringLiteral("Letters"))).exists());
        QCOMPARE(w.pages()->currentIndex(), kFinishPage);
    }

    // Qt Test pairs this with the test of the same name without "_data" and runs that once per
    // row.
    void goToThePageAndField_data()
    {
        // The field travels as an int, a type QFETCH knows without any registration, and is cast
        // back in the test.
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("page");
        // The page numbers are written out and not taken from fieldInfo, so a wrong page in that
        // table would show up here.
        QTest::addRow("Topic") << indexOf(Field::Topic) << 1;
        QTest::addRow("Discoveries") << indexOf(Field::Discoveries) << 9;
    }

    void goToThePageAndField()
    {
        QFETCH(int, field);
        QFETCH(int, page);
        Wizard& w = *m_wizard;
        w.form->activateWindow();
        // A widget gets the keyboard focus only in an active window, so the focus check at the end
        // depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        // One item is too few for letters 5 and 11, and the topic is empty, so both rows have a
        // finding about their field.
        w.list("Discoveries")->setPlainText(QStringLiteral("a"));
        w.dialogs.checkAnswers.enqueue({CheckAnswer::Action::GoTo, static_cast<Field>(field)});
        w.pages()->setCurrentIndex(kFinishPage);
        w.action("actionPrepareLetters")->trigger();

        QCOMPARE(w.dialogs.checks.size(), 1);
        QCOMPARE(w.pages()->currentIndex(), page);
        // Neither target page is the first or the last, so both directions must be open after the
        // jump.
        QVERIFY(w.button("btnPrev")->isEnabled());
        QVERIFY(w.button("btnNext")->isEnabled());
        // This overload reads up to a terminating null, so the names in the field table have to
        // end in one.
        const QString name = QString::fromUtf8(fieldInfo(static_cast<Field>(field)).name.data());
        // Retries for a while, as focus may arrive through the event loop after the run has
        // returned. The guard covers moments when no widget has the focus.
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), name);
        QVERIFY(!QDir(inTemp(QStringLiteral("Letters"))).exists());
    }

    void produceAnyway()
    {
        Wizard& w = *m_wizard;
        // Nothing has been answered in this test, so there are findings to override.
        w.dialogs.checkAnswers.enqueue({CheckAnswer::Action::ProduceAnyway, std::nullopt});
        w.action("actionPrepareLetters")->trigger();

        QCOMPARE(w.dialogs.checks.size(), 1);
        QCOMPARE(w.dialogs.shownOf(Kind::Message).size(), 1);
        QVERIFY(w.dialogs.shownOf(Kind::Message)[0].text.startsWith(
            QStringLiteral("The sales letters have been successfully produced!")));
        // The two kinds of step treat a missing answer differently. The empty topic is put in
        // place and leaves "About " with its blank, while list items that don't exist leave their
        // numbered placeholders as they stand.
        QCOMPARE(readText(inTemp(QStringLiteral("Letters/Template5.txt"))),
                 QByteArray("About \r\n<discovery 1>, <discovery 2>, <discovery 3>\r\n- <discovery 4>\r\n"));
    }

    // Fix takes a suggested fix once the user confirms it: the field shows the new answer, it is
    // an unsaved change, and the check runs again (here finding nothing, so the run goes on).
    void oneClickFixChangesTheAnswerAndChecksAgain()
    {
        Wizard& w = *m_wizard;
        // The capital in the topic is meant to be the one thing found; the four discoveries below
        // keep the list check quiet.
        w.line("Topic")->setText(QStringLiteral("Golf"));
        w.list("Discoveries")->setPlainText(QStringLiteral("a\nb\nc\nd"));
        // Supplies the name the save dialog would ask for. Saving clears the modified mark, so
        // that its return later can be put down to the fix.
        w.dialogs.fileNames << inTemp(QStringLiteral("golf"));
        w.action("actionSaveProject")->trigger();
        QVERIFY(!w.form->isWindowModified());

        // The last value is the position of the finding to fix, counted among the findings without
        // headings; here there is just one.
        w.dialogs.checkAnswers.enqueue({CheckAnswer::Action::Fix, Field::Topic, std::size_t{0}});
        // Says yes to the question that confirms the fix; declinedFixKeepsTheAnswer queues false
        // in its place.
        w.dialogs.answers.enqueue(true);
        w.action("actionPrepareLetters")->trigger();

        // The check ran twice but was shown once, since the second pass had nothing to report. A
        // fix that failed to take would bring up a second one.
        QCOMPARE(w.dialogs.checks.size(), 1);
        QCOMPARE(w.dialogs.checks[0],
                 (QStringList{QStringLiteral("Advice: answers that would read better where the letters put them:"),
                              QStringLiteral("\"What is your topic, field?\" on the page \"General\": \"Golf\" "
                                             "starts with a capital letter, but 100 of the 100 places in the letters "
                                             "put it in the middle of a sentence.\nSuggested fix: lower the first "
                                             "letter: \"golf\".")}));
        const auto questions = w.dialogs.shownOf(Kind::Question);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions[0].text, QStringLiteral("Take the suggested fix for \"What is your topic, field?\" on the "
                                                   "page \"General\"?\n\nSuggested fix: lower the first letter: "
                                                   "\"golf\"."));
        QCOMPARE(w.line("Topic")->text(), QStringLiteral("golf"));
        QVERIFY(w.form->isWindowModified());
        // The letters use the answer as it now stands, and nothing else was changed.
        QCOMPARE(w.dialogs.shownOf(Kind::Message).size(), 1);
        // The fixed answer has to reach the files, not just the field.
        QCOMPARE(readText(inTemp(QStringLiteral("Letters/Template1.txt"))), QByteArray("Letter 1 about golf\r\n"));
        QCOMPARE(w.list("Discoveries")->toPlainText(), QStringLiteral("a\nb\nc\nd"));
    }

    // Saying No to the fix keeps the answer as typed and shows the findings again.
    void declinedFixKeepsTheAnswer()
    {
        Wizard& w = *m_wizard;
        w.line("Topic")->setText(QStringLiteral("Golf"));
        w.list("Discoveries")->setPlainText(QStringLiteral("a\nb\nc\nd"));
        w.dialogs.checkAnswers.enqueue({CheckAnswer::Action::Fix, Field::Topic, std::size_t{0}});
        w.dialogs.answers.enqueue(false);
        // The findings come up again after the No, so a second answer must be waiting in the
        // queue.
        w.dialogs.checkAnswers.enqueue({CheckAnswer::Action::GoBack, std::nullopt});
        w.action("actionPrepareLetters")->trigger();

        // Two identical checks show that declining leads back to the findings and neither ends the
        // run nor alters them.
        QCOMPARE(w.dialogs.checks.size(), 2);
        QCOMPARE(w.dialogs.checks[1], w.dialogs.checks[0]);
        QCOMPARE(w.line("Topic")->text(), QStringLiteral("Golf"));
        QVERIFY(!QDir(inTemp(QStringLiteral("Letters"))).exists());
    }

    // The dialog itself: a heading leads nowhere, a finding about a question goes there.
    void dialogButtons()
    {
        Finding unanswered{FindingKind::Unanswered};
        unanswered.field = Field::Product;
        // Three entries but two letters: number 3 is there as HTML and as text and counts once, so
        // the dialog says "used by 2 letters".
        unanswered.letters = {
            {{3, TemplateKind::Html}, {}}, {{3, TemplateKind::Text}, {}}, {{9, TemplateKind::Text}, {}}};
        // No field is set for this finding, so there is no question to go to when its row is
        // selected.
        Finding kept{FindingKind::KeptPlaceholder};
        kept.letter = TemplateEntry{12, TemplateKind::Text};
        kept.line = 8;
        kept.placeholder = "<actvity>";
        const std::vector<Finding> findings{unanswered, kept};

        {
            CheckDialog dialog(findings);
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("CheckFindings"));
            auto* goTo = dialog.findChild<QPushButton*>(QStringLiteral("checkGoTo"));
            // Two findings of different kinds, each below a heading: rows 0 and 2 are headings,
            // rows 1 and 3 findings.
            QCOMPARE(list->count(), 4);
            QCOMPARE(list->item(1)->text(), QStringLiteral("\"What is the name of your product?\" on the page "
                                                           "\"General\": no answer, used by 2 letters."));
            QCOMPARE(list->item(3)->text(), QStringLiteral("Template12.txt:8: <actvity> is no placeholder the program "
                                                           "knows: it stays in the letter as written."));
            // The first finding about a question is selected from the start.
            QCOMPARE(list->currentRow(), 1);
            QVERIFY(goTo->isEnabled());
            // Row 0 is a heading and row 3 the finding without a field. The button has to go off
            // for both and come back on for row 1, so it must follow each change of selection.
            list->setCurrentRow(0);
            QVERIFY(!goTo->isEnabled());
            list->setCurrentRow(3);
            QVERIFY(!goTo->isEnabled());
            list->setCurrentRow(1);
            QVERIFY(goTo->isEnabled());
            goTo->click();
            // The dialog was never shown or executed: click() works on a hidden button, and the
            // result and answer can be read afterwards.
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(int(dialog.answer().action), int(CheckAnswer::Action::GoTo));
            QCOMPARE(dialog.answer().field, std::optional(Field::Product));
        }
        {
            CheckDialog dialog(findings);
            // isVisible is true only when the parent is shown too, so the dialog has to be shown
            // first.
            dialog.show();
            QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("checkProduceAnyway"))->isVisible());
            dialog.findChild<QPushButton*>(QStringLiteral("checkProduceAnyway"))->click();
            QCOMPARE(int(dialog.answer().action), int(CheckAnswer::Action::ProduceAnyway));
        }
        {
            // A run that would stop (here: no folder can be made) is not offered at all.
            Finding folder{FindingKind::OutputFolder};
            // Stands for a folder that can't be written to. The unanswered question beside it
            // alone would still leave producing open, as the block above shows.
            folder.folderProblem = FolderProblem::NotWritable;
            folder.path = "/letters";
            folder.error = std::make_error_code(std::errc::permission_denied);
            CheckDialog dialog(std::vector<Finding>{folder, unanswered});
            dialog.show();
            // The button is missing altogether, not just disabled, so no key or click can start
            // the run.
            QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("checkProduceAnyway")));
            // Closing by Escape presses none of the buttons, so GoBack must be what the dialog
            // answers when nothing was chosen.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(int(dialog.answer().action), int(CheckAnswer::Action::GoBack));
        }
        {
            // Only a finding with a suggested fix can be fixed; Fix answers with that finding.
            Finding advice{FindingKind::AnswerFit, Field::Topic};
            advice.fit = AnswerFitProblem::FinalStop;
            advice.answer = "golf.";
            // These two numbers go into the message as they are: "in 2 of the 3 places".
            advice.places = 3;
            advice.placesAgainst = 2;
            advice.fixedAnswer = "golf";
            CheckDialog dialog(std::vector<Finding>{unanswered, advice});
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("CheckFindings"));
            auto* fix = dialog.findChild<QPushButton*>(QStringLiteral("checkFix"));
            QCOMPARE(list->count(), 4);
            QCOMPARE(list->item(3)->text(),
                     QStringLiteral("\"What is your topic, field?\" on the page \"General\": \"golf.\" ends in a full "
                                    "stop, but in 2 of the 3 places in the letters the sentence goes on after "
                                    "it.\nSuggested fix: drop the final full stop: \"golf\"."));
            // Row 1 is selected at first even though it has no fix, so the Fix button starts out
            // disabled.
            QCOMPARE(list->currentRow(), 1);
            QVERIFY(!fix->isEnabled());
            list->setCurrentRow(3);
            QVERIFY(fix->isEnabled());
            fix->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(int(dialog.answer().action), int(CheckAnswer::Action::Fix));
            // The advice is in row 3 of the list, but the answer gives 1, its position in the
            // vector passed in. Headings take up rows and are not counted, so a row number must
            // not be used as a finding's index.
            QCOMPARE(dialog.answer().fix, std::optional<std::size_t>(1));
        }
        {
            CheckDialog dialog(findings);
            // Neither of these findings has a suggested fix, so the button isn't made at all.
            QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("checkFix")));
            auto* back = dialog.findChild<QPushButton*>(QStringLiteral("checkGoBack"));
            // As the default button it takes the Enter key, so a hasty Enter returns to the
            // answers and doesn't start a run.
            QVERIFY(back->isDefault());
            back->click();
            // The button ends the dialog just as Escape does, so callers have one way of going
            // back to handle.
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(int(dialog.answer().action), int(CheckAnswer::Action::GoBack));
        }
    }
};

QUILLOMAT_UI_TEST(CheckDialogTest);
#include "CheckDialogTest.moc"
