// Producing letters from the window: from the last page and from the menu, with the
// progress window shown and the main window disabled for the run, and the error box
// when a template is missing.

#include "UiTestSupport.h"
#include "model/Catalogue.h"
#include "ui/ProgressForm.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <stdexcept>

using namespace quillomat;
using namespace quillomat::test;

namespace {

using Kind = ScriptedDialogs::Kind;

} // namespace

// Drives the real main window through scripted dialogs and checks what a letter run leaves behind:
// the files on disk, the messages shown and the state of both windows. Qt Test calls init and
// cleanup around each test and data row, so each one starts with a fresh window and an empty step
// list. A typical test makes templates, fills fields, queues the dialog answers and then triggers
// the run, in that order, because the answers are used up while the trigger is still executing.
// During the run every progress signal lands in noteStep, which adds a snapshot to m_steps. The
// test reads these afterwards and finishes with runIsOver.
class RunTest : public QObject, protected WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpTestApplication(); }

    void init()
    {
        // The documents folder and the template folder are the test's own.
        QVERIFY(openWindow(true));
        // One RunTest object serves all tests and rows, so steps from the previous run would
        // otherwise be counted again.
        m_steps.clear();
        // The form is new for each test, so the connection has to be made again here, after
        // openWindow has created it.
        connect(m_wizard->form.get(), &TMainForm::runProgress, this, &RunTest::noteStep);
    }

    void cleanup()
    {
        // An empty text means the window closed with nothing to report; any other text fails the
        // test and is printed as the reason.
        const QString leftOver = closeWindow();
        QVERIFY2(leftOver.isEmpty(), qPrintable(leftOver));
    }

    void produceFromTheLastPage()
    {
        // The two flags choose the HTML and the text templates. With both set and 50 of each kind,
        // a run has 100 letters to write.
        QVERIFY(makeTemplates(inTemp(QStringLiteral("Templates")), true, true, kTemplatesPerKind));
        Wizard& w = *m_wizard;
        w.line("Topic")->setText(QStringLiteral("golf"));
        w.line("OutputDirectory")->setText(QStringLiteral("Letters"));
        w.pages()->setCurrentIndex(kFinishPage);
        QTest::mouseClick(w.button("Button1"), Qt::LeftButton);

        QCOMPARE(w.dialogs.shown.size(), 1);
        QCOMPARE(int(w.dialogs.shown[0].kind), int(Kind::Message));
        QCOMPARE(w.dialogs.shown[0].caption, QStringLiteral("Quillomat"));
        QCOMPARE(w.dialogs.shown[0].text, QStringLiteral("The sales letters have been successfully produced!\n\n"
                                                         "100 letters were written to the folder\n") +
                                              QDir::toNativeSeparators(inTemp(QStringLiteral("Letters"))));
        // The filter field of a recorded message holds the caption of its extra button.
        QCOMPARE(w.dialogs.shown[0].filter, QStringLiteral("Open Folder"));
        // No button press was scripted, so the run must not open the folder by itself.
        QVERIFY(w.dialogs.openedUrls.isEmpty());

        // A bare folder name of an untitled project goes under the documents folder; both kinds are written.
        const QDir letters(inTemp(QStringLiteral("Letters")));
        QCOMPARE(letters.entryList(QDir::Files).size(), 2 * kTemplatesPerKind);
        QCOMPARE(readText(letters.filePath(QStringLiteral("Template7.txt"))), QByteArray("Letter 7 about golf\r\n"));
        QCOMPARE(readText(letters.filePath(QStringLiteral("Template50.html"))),
                 QByteArray("<p>Letter 50 about golf</p>\r\n"));

        // The bar went 1, 2, ... 100 with the main window disabled and the progress window up.
        QCOMPARE(m_steps.size(), 2 * kTemplatesPerKind);
        for (int k = 0; k < m_steps.size(); ++k) {
            const Step& step = m_steps[k];
            // With 100 letters each one is worth one percent, so the step at index 0 reports 1 and
            // the step at index 99 reports 100.
            QCOMPARE(step.percent, k + 1);
            // The snapshot is taken inside the signal, so this holds only if the bar is updated
            // before runProgress is emitted.
            QCOMPARE(step.barValue, step.percent);
            QVERIFY(!step.mainEnabled);
            QVERIFY(step.progressVisible);
            QVERIFY(step.progressEnabled);
        }
        // Stays last because a failed check inside the helper returns only from the helper, not
        // from this test.
        runIsOver();
    }

    void produceFromTheMenu()
    {
        // Only text templates exist here. If the run also tried the HTML kind, it would stop at a
        // missing file.
        QVERIFY(makeTemplates(inTemp(QStringLiteral("Templates")), false, true, kTemplatesPerKind));
        Wizard& w = *m_wizard;
        // CheckBox3 limits the run to the text kind, which halves the count to 50 letters.
        w.find<QRadioButton>(QStringLiteral("CheckBox3"))->click();
        w.line("Topic")->setText(QStringLiteral("chess"));
        // The test creates neither "out" nor the folder inside it, so the run has to make both
        // levels. The space in the name shows that the path is taken whole.
        const QString output = inTemp(QStringLiteral("out/text letters"));
        // Quotes around the path, as in a path pasted from elsewhere, must be removed before it is
        // used.
        w.line("OutputDirectory")->setText(QLatin1Char('"') + output + QLatin1Char('"'));
        w.pages()->setCurrentIndex(3);
        w.action("actionPrepareLetters")->trigger();

        QCOMPARE(w.dialogs.shown.size(), 1);
        QCOMPARE(w.dialogs.shown[0].text, QStringLiteral("The sales letters have been successfully produced!\n\n"
                                                         "50 letters were written to the folder\n") +
                                              QDir::toNativeSeparators(output));
        QCOMPARE(QDir(output).entryList(QDir::Files).size(), kTemplatesPerKind);
        QCOMPARE(readText(output + QStringLiteral("/Template1.txt")), QByteArray("Letter 1 about chess\r\n"));
        QCOMPARE(m_steps.size(), kTemplatesPerKind);
        for (int k = 0; k < m_steps.size(); ++k) {
            // With 50 letters each step is worth two percent: index 0 gives 2 and index 49 gives
            // 100.
            QCOMPARE(m_steps[k].percent, 2 * (k + 1));
            QVERIFY(!m_steps[k].mainEnabled);
        }
        // A run started from the menu leaves the user on the page they were on.
        QCOMPARE(w.pages()->currentIndex(), 3);
        runIsOver();
    }

    // The finished message's button shows the folder in the file manager; when none can be
    // started, the folder is named in a message instead.
    void theFinishedMessageOpensTheFolder_data()
    {
        QTest::addColumn<bool>("desktopOpens");
        QTest::addRow("file manager started") << true;
        QTest::addRow("no file manager") << false;
    }

    void theFinishedMessageOpensTheFolder()
    {
        QFETCH(bool, desktopOpens);
        QVERIFY(makeTemplates(inTemp(QStringLiteral("Templates")), true, true, kTemplatesPerKind));
        Wizard& w = *m_wizard;
        const QString output = inTemp(QStringLiteral("out"));
        w.line("OutputDirectory")->setText(output);
        // Scripts a press of the message's extra button; without it the folder would not be
        // opened, as in produceFromTheLastPage.
        w.dialogs.actionsPressed << true;
        // Decides whether the pretend desktop reports success. The request is recorded in
        // openedUrls either way, so the check below holds for both rows.
        w.dialogs.desktopOpensUrls = desktopOpens;
        w.action("actionPrepareLetters")->trigger();

        QCOMPARE(w.dialogs.openedUrls, QList<QUrl>{QUrl::fromLocalFile(output)});
        // The finished message comes first. Only the row without a file manager adds a second
        // message, at index 1.
        QCOMPARE(w.dialogs.shown.size(), desktopOpens ? 1 : 2);
        if (!desktopOpens) {
            QCOMPARE(int(w.dialogs.shown[1].kind), int(Kind::Message));
            QCOMPARE(w.dialogs.shown[1].text, QStringLiteral("No file manager could be started to show the folder\n") +
                                                  QDir::toNativeSeparators(output));
        }
        runIsOver();
    }

    // The empty folder field shows in grey where the letters will go, the line under it always
    // says so, and they go there: beside the project file once it has one, in the documents
    // folder while untitled.
    void theEmptyFolderFieldShowsWhereLettersGo()
    {
        QVERIFY(makeTemplates(inTemp(QStringLiteral("Templates")), true, true, kTemplatesPerKind));
        QVERIFY(QDir().mkpath(inTemp(QStringLiteral("projects"))));
        Wizard& w = *m_wizard;
        QLineEdit* field = w.line("OutputDirectory");
        const QLabel* line = w.find<QLabel>(QStringLiteral("letterFolderLabel"));
        QVERIFY(line);
        // The line under the field always names the full path, the placeholder only while the field is empty.
        const auto lineSays = [&](const QString& folder) {
            return line->text() == QStringLiteral("Letters go to: ") + QDir::toNativeSeparators(folder);
        };
        const auto placeholderIs = [&](const QString& folder) {
            // The line under the field is compared only while the field is empty, because with
            // typed text it names the typed folder and not the placeholder's.
            return field->placeholderText() == QDir::toNativeSeparators(inTemp(folder)) &&
                   (!field->text().isEmpty() || lineSays(inTemp(folder)));
        };
        const auto lettersGoTo = [&](const QString& folder) {
            w.action("actionPrepareLetters")->trigger();
            // Messages pile up over the several runs of this test, so the newest one is the one
            // that belongs to this run.
            const QString text = w.dialogs.shown.last().text;
            // The leading line break makes the whole last line match, not just the tail of a
            // longer path. The file check then proves that the letters really went where the
            // message says.
            return text.endsWith(QLatin1Char('\n') + QDir::toNativeSeparators(inTemp(folder))) &&
                   QFileInfo::exists(inTemp(folder + QStringLiteral("/Template1.html")));
        };
        QVERIFY(placeholderIs(QStringLiteral("Untitled letters")));
        QVERIFY(lettersGoTo(QStringLiteral("Untitled letters")));

        // The name is given without an extension, yet the project is opened below as golf.prj, so
        // saving has to add it. The letter folder takes the bare name: "golf" gives "golf letters"
        // beside the project.
        w.dialogs.fileNames << inTemp(QStringLiteral("projects/golf"));
        w.action("actionSaveProjectAs")->trigger();
        QVERIFY(placeholderIs(QStringLiteral("projects/golf letters")));
        QVERIFY(lettersGoTo(QStringLiteral("projects/golf letters")));

        // No field has changed since the save, so no answer to a question about unsaved changes is
        // queued.
        w.action("actionNewProject")->trigger();
        QVERIFY(placeholderIs(QStringLiteral("Untitled letters")));
        w.dialogs.fileNames << inTemp(QStringLiteral("projects/golf.prj"));
        w.action("actionOpenProject")->trigger();
        // Opening the saved file must bring back the same default folder as saving it did.
        QVERIFY(placeholderIs(QStringLiteral("projects/golf letters")));

        // A typed folder hides the placeholder; emptied again, the field shows it again.
        field->setText(QStringLiteral("elsewhere"));
        // A relative folder is resolved against the project file's folder, not the documents
        // folder, once the project has been saved.
        QVERIFY(lineSays(inTemp(QStringLiteral("projects/elsewhere"))));
        QVERIFY(lettersGoTo(QStringLiteral("projects/elsewhere")));
        // Combines quotes, an absolute path and a ".." part. The line must show the cleaned
        // result, "absolute", although the test never creates that folder.
        field->setText(QStringLiteral("\"") + inTemp(QStringLiteral("absolute/../absolute")) + QStringLiteral("\""));
        QVERIFY2(lineSays(inTemp(QStringLiteral("absolute"))), qPrintable(line->text()));
        field->clear();
        QVERIFY(placeholderIs(QStringLiteral("projects/golf letters")));
        // The default is shown only as a placeholder. If it were written into the field as text,
        // it would stay fixed when the project is later saved elsewhere.
        QVERIFY(field->text().isEmpty());
    }

    void aMissingTemplateEndsTheRunWithTheErrorBox()
    {
        // Six HTML templates are made, so Template7.html is the first one a run of the HTML kind
        // cannot open.
        QVERIFY(makeTemplates(inTemp(QStringLiteral("Templates")), true, false, 6));
        Wizard& w = *m_wizard;
        w.find<QRadioButton>(QStringLiteral("CheckBox2"))->click();
        const QString output = inTemp(QStringLiteral("out"));
        w.line("OutputDirectory")->setText(output);
        w.action("actionPrepareLetters")->trigger();

        QCOMPARE(w.dialogs.shown.size(), 1);
        QCOMPARE(int(w.dialogs.shown[0].kind), int(Kind::Error));
        QCOMPARE(w.dialogs.shown[0].caption, QStringLiteral("Quillomat"));
        QCOMPARE(w.dialogs.shown[0].text, QStringLiteral("Cannot open file \"%1/Templates/Template7.html\". "
                                                         "No such file or directory.")
                                              .arg(m_temp->path()));
        // Letters written before the failure stay in the folder; the run does not take them back.
        QCOMPARE(QDir(output).entryList(QDir::Files).size(), 6);
        // Seven steps for six letters: the step for the seventh is reported although its template
        // cannot be opened.
        QCOMPARE(m_steps.size(), 7);
        runIsOver();
    }

    // Answers that each name the next placeholder sixteen times: the letter would grow
    // past the limit, and the error box says which template and why.
    void answersThatGrowWithoutEndAreAnErrorBox()
    {
        QVERIFY(makeTemplates(inTemp(QStringLiteral("Templates")), false, true, kTemplatesPerKind));
        // Only the first template names the chain: the check before the run fills every
        // letter, and each that grows to the limit costs a fifth of a second.
        for (int n = 2; n <= kTemplatesPerKind; ++n)
            QVERIFY(writeText(inTemp(QStringLiteral("Templates/Template%1.txt").arg(n)), "A letter.\r\n"));
        Wizard& w = *m_wizard;
        w.find<QRadioButton>(QStringLiteral("CheckBox3"))->click();
        const QString output = inTemp(QStringLiteral("out"));
        w.line("OutputDirectory")->setText(output);
        // Each answer repeats the next placeholder 16 times, so six links give 16^6 = 16,777,216
        // copies of the nine-character "<not one>", about 151 million characters. One link fewer
        // would leave 1,048,576 copies of "<practitioners>", about 15.7 million, which is below
        // the limit.
        const char* chain[][2] = {{"Topic", "<experts>"},          {"Experts", "<product>"},
                                  {"Product", "<name>"},           {"Site", "<location>"},
                                  {"Location", "<practitioners>"}, {"practitioners", "<not one>"}};
        for (const auto& [field, next] : chain)
            w.line(field)->setText(QString::fromLatin1(next).repeated(16));
        w.action("actionPrepareLetters")->trigger();

        QCOMPARE(w.dialogs.shown.size(), 1);
        QCOMPARE(int(w.dialogs.shown[0].kind), int(Kind::Error));
        QCOMPARE(w.dialogs.shown[0].text,
                 QStringLiteral("The letter of template \"%1/Templates/Template1.txt\" would grow past 64 MB: the "
                                "answers name placeholders that are filled again and again. No letter was written "
                                "for it.")
                     .arg(m_temp->path()));
        // The first template is the one that fails, so not even a partial letter may be left
        // behind. The count is also zero if the folder was never made.
        QCOMPARE(QDir(output).entryList(QDir::Files).size(), 0);
        runIsOver();
    }

    void aFolderThatCannotBeMadeIsAMessage()
    {
        QVERIFY(makeTemplates(inTemp(QStringLiteral("Templates")), true, true, kTemplatesPerKind));
        const QString file = inTemp(QStringLiteral("a file"));
        // A plain file occupies the path, so no folder of that name can be created.
        QVERIFY(writeText(file, "not a folder"));
        Wizard& w = *m_wizard;
        w.line("OutputDirectory")->setText(file);
        w.action("actionPrepareLetters")->trigger();

        QCOMPARE(w.dialogs.shown.size(), 1);
        // This failure is reported as a plain message, unlike a missing template, which uses the
        // error box.
        QCOMPARE(int(w.dialogs.shown[0].kind), int(Kind::Message));
        QCOMPARE(w.dialogs.shown[0].text,
                 QStringLiteral("Output directory could not be created! \"%1\": Not a directory.").arg(file));
        // The folder is dealt with before the first letter, so no progress is ever signalled.
        QVERIFY(m_steps.isEmpty());
        runIsOver();
    }

    // Whatever ends a run, the guard enables the main window again.
    void theWindowIsEnabledAgainOnEveryPath()
    {
        // Declared before the progress windows so that it outlives them. They are its children,
        // and an owner destroyed first would try to delete an object on the stack.
        QWidget owner;
        {
            // The inner block ends without a call to finished, so the destructor alone has to
            // enable the owner.
            TProgressForm progress(&owner);
            progress.started(50);
            QVERIFY(!owner.isEnabled());
            // Qt hands a disabled state down to child widgets, and only a child that is itself a
            // window can be enabled on its own. The progress window must therefore stay enabled
            // under its disabled owner.
            QVERIFY(progress.isEnabled());
            QVERIFY(progress.isVisible());
        }
        QVERIFY(owner.isEnabled());

        try {
            TProgressForm progress(&owner);
            progress.started(50);
            progress.progress(2);
            // Leaves the block as a failing letter would; unwinding destroys the progress window
            // before the handler is entered.
            throw std::runtime_error("stopped");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(owner.isEnabled());

        TProgressForm progress(&owner);
        progress.started(50);
        // Here the owner is checked while the progress window still exists, so finished itself
        // must hide the window and enable the owner.
        progress.finished();
        QVERIFY(owner.isEnabled());
        QVERIFY(!progress.isVisible());
    }

    void progressWindow()
    {
        QWidget owner;
        TProgressForm progress(&owner);
        QCOMPARE(progress.objectName(), QStringLiteral("ProgressForm"));
        QCOMPARE(progress.parentWidget(), &owner);
        QCOMPARE(progress.windowTitle(), QStringLiteral("Please wait..."));
        // The main window is blocked by being disabled, not by modality.
        QVERIFY(!progress.isModal());
        const Qt::WindowFlags flags = progress.windowFlags();
        QVERIFY(flags.testFlag(Qt::Dialog));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        // With no close button or system menu the title bar offers no way to end the window during
        // a run.
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
        // Equal minimum and maximum sizes keep the user from resizing the window, so the fixed
        // positions checked below stay valid.
        QCOMPARE(progress.minimumSize(), QSize(476, 92));
        QCOMPARE(progress.maximumSize(), QSize(476, 92));

        const QProgressBar* bar = progress.findChild<QProgressBar*>(QStringLiteral("PBar"));
        QVERIFY(bar);
        QCOMPARE(bar->geometry(), QRect(88, 30, 377, 49));
        QCOMPARE(bar->minimum(), 0);
        // A range of 0 to 100 lets the bar take the reported percentage unchanged.
        QCOMPARE(bar->maximum(), 100);
        const QLabel* label = progress.findChild<QLabel*>(QStringLiteral("progressLabel"));
        QCOMPARE(label->text(), QStringLiteral("Processing sales letters..."));
        QCOMPARE(label->pos(), QPoint(88, 14));
        const QLabel* picture = progress.findChild<QLabel*>(QStringLiteral("progressPicture"));
        QCOMPARE(picture->geometry(), QRect(8, 8, 75, 75));
        QVERIFY(!picture->pixmap().isNull());

        // Only the end of the run closes it: not a close request, not Escape.
        progress.started(1);
        QVERIFY(progress.isVisible());
        // close returns false when the window refuses the close event.
        QVERIFY(!progress.close());
        // Escape is tested separately because a QDialog handles that key through reject, not
        // through a close request.
        QTest::keyClick(&progress, Qt::Key_Escape);
        QVERIFY(progress.isVisible());
        QVERIFY(!owner.isEnabled());
        progress.finished();
        QVERIFY(!progress.isVisible());
        QVERIFY(owner.isEnabled());
    }

    // A run replaces without asking only the letters this window wrote for the project it
    // shows. Another project's letters (here an untitled one's, left by New) are asked about.
    void lettersOfAnotherProjectAreReplacedOnlyWhenAsked_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("chosenFolder"); // Choose Another Folder: the folder picked, empty for Cancel
        QTest::addColumn<QString>("lettersIn");    // "golf" or "chess": whose letters the first folder holds
        // Replace is the only row in which the first folder ends up with the second project's
        // topic.
        QTest::addRow("Replace") << int(ReplaceLettersChoice::Replace) << QString() << "chess";
        QTest::addRow("Cancel (Escape)") << int(ReplaceLettersChoice::Cancel) << QString() << "golf";
        QTest::addRow("Choose Another Folder") << int(ReplaceLettersChoice::ChooseAnotherFolder) << "other"
                                               << "golf";
        QTest::addRow("Choose Another Folder, cancelled") << int(ReplaceLettersChoice::ChooseAnotherFolder) << ""
                                                          << "golf";
    }

    // Writes letters for a "golf" project, starts a new "chess" project whose default folder is
    // the same, and runs again. The scripted choice then decides which topic each folder holds.
    void lettersOfAnotherProjectAreReplacedOnlyWhenAsked()
    {
        QFETCH(int, choice);
        QFETCH(QString, chosenFolder);
        QFETCH(QString, lettersIn);
        QVERIFY(makeTemplates(inTemp(QStringLiteral("Templates")), true, true, kTemplatesPerKind));
        Wizard& w = *m_wizard;
        const QString letters = inTemp(QStringLiteral("Untitled letters"));
        w.line("Topic")->setText(QStringLiteral("golf"));
        w.action("actionPrepareLetters")->trigger();
        // Its own letters again: no question.
        w.action("actionPrepareLetters")->trigger();
        QVERIFY(w.dialogs.shownOf(Kind::ReplaceLetters).isEmpty());
        QCOMPARE(readText(letters + QStringLiteral("/Template3.txt")), QByteArray("Letter 3 about golf\r\n"));

        // The typed topic is an unsaved change, so New asks about it and needs an answer.
        w.dialogs.unsavedChoices << UnsavedChoice::Discard;
        w.action("actionNewProject")->trigger();
        w.line("Topic")->setText(QStringLiteral("chess"));
        // Drops the messages of the two golf runs, so that the counts below cover only the chess
        // run.
        w.dialogs.shown.clear();
        w.dialogs.replaceChoices << ReplaceLettersChoice(choice);
        if (choice == int(ReplaceLettersChoice::ChooseAnotherFolder)) {
            if (chosenFolder.isEmpty()) {
                // An empty optional stands for a folder dialog that was cancelled.
                w.dialogs.folders << std::nullopt;
            } else {
                QVERIFY(QDir().mkpath(inTemp(chosenFolder)));
                w.dialogs.folders << inTemp(chosenFolder);
            }
        }
        w.action("actionPrepareLetters")->trigger();

        const auto asked = w.dialogs.shownOf(Kind::ReplaceLetters);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].caption, QStringLiteral("Quillomat"));
        // Only the start of the question is fixed here; the full text is printed if the check
        // fails.
        QVERIFY2(asked[0].text.startsWith(
                     QStringLiteral("Replace the 100 letters in %1?").arg(QDir::toNativeSeparators(letters))),
                 qPrintable(asked[0].text));
        QCOMPARE(readText(letters + QStringLiteral("/Template3.txt")),
                 QByteArray("Letter 3 about ") + lettersIn.toLatin1() + QByteArray("\r\n"));
        // Letters are produced for Replace and for a folder that was really picked. Cancel and a
        // cancelled folder dialog both leave chosenFolder empty and end without the finished
        // message.
        const bool produced = choice == int(ReplaceLettersChoice::Replace) || !chosenFolder.isEmpty();
        QCOMPARE(w.dialogs.shownOf(Kind::Message).size(), produced ? 1 : 0);
        if (!chosenFolder.isEmpty()) {
            // The picked folder is also entered in the field, so it replaces the default folder
            // that was in use.
            QCOMPARE(w.line("OutputDirectory")->text(), QDir::toNativeSeparators(inTemp(chosenFolder)));
            QCOMPARE(readText(inTemp(chosenFolder) + QStringLiteral("/Template3.txt")),
                     QByteArray("Letter 3 about chess\r\n"));
        }
        runIsOver();
    }

    // Letters in the folder before the window wrote any (an earlier day's), and one of its
    // own letters changed since by something else, are asked about; the question counts them.
    void lettersThisWindowDidNotWriteAreCounted()
    {
        QVERIFY(makeTemplates(inTemp(QStringLiteral("Templates")), true, false, 3));
        const QString letters = inTemp(QStringLiteral("Letters"));
        QVERIFY(QDir().mkpath(letters));
        QVERIFY(writeText(letters + QStringLiteral("/Template2.html"), "yesterday's letter"));
        // No template has this name, so the file must be neither counted in the question nor
        // touched by the run.
        QVERIFY(writeText(letters + QStringLiteral("/notes.txt"), "not a letter"));
        Wizard& w = *m_wizard;
        w.find<QRadioButton>(QStringLiteral("CheckBox2"))->click();
        w.line("OutputDirectory")->setText(letters);
        w.dialogs.replaceChoices << ReplaceLettersChoice::Replace;
        // A run that names only three templates.
        RunSettings settings;
        // The settings replace those the window had, so both folders are set again to keep the run
        // inside the temporary folder.
        settings.documentsFolder = fspath(m_temp->path());
        settings.templateFolder = fspath(inTemp(QStringLiteral("Templates")));
        settings.templates =
            std::vector<TemplateEntry>{{1, TemplateKind::Html}, {2, TemplateKind::Html}, {3, TemplateKind::Html}};
        w.form->setRunSettings(settings);
        w.action("actionPrepareLetters")->trigger();
        QCOMPARE(w.dialogs.shownOf(Kind::ReplaceLetters).size(), 1);
        // A single letter is named in the question, while several are given as a number, as in
        // "Replace the 100 letters".
        QVERIFY2(w.dialogs.shownOf(Kind::ReplaceLetters)[0].text.startsWith(
                     QStringLiteral("Replace the letter Template2.html in %1?").arg(QDir::toNativeSeparators(letters))),
                 qPrintable(w.dialogs.shownOf(Kind::ReplaceLetters)[0].text));
        QCOMPARE(readText(letters + QStringLiteral("/notes.txt")), QByteArray("not a letter"));

        // Its own letters go without a word, until one of them is changed behind its back.
        w.action("actionPrepareLetters")->trigger();
        // Still one, because the list keeps the first question and this run added none.
        QCOMPARE(w.dialogs.shownOf(Kind::ReplaceLetters).size(), 1);
        const std::filesystem::path changed = fspath(letters + QStringLiteral("/Template3.html"));
        // Only the time stamp moves and the content stays the same, so a different time is enough
        // for a letter to count as changed. A whole hour is a clear difference even where file
        // times are coarse.
        std::filesystem::last_write_time(changed, std::filesystem::last_write_time(changed) - std::chrono::hours(1));
        w.dialogs.replaceChoices << ReplaceLettersChoice::Cancel;
        w.action("actionPrepareLetters")->trigger();
        QCOMPARE(w.dialogs.shownOf(Kind::ReplaceLetters).size(), 2);
        // Templates 1 and 2 still count as the window's own, so the second question names
        // Template3.html alone.
        QVERIFY(w.dialogs.shownOf(Kind::ReplaceLetters)[1].text.startsWith(
            QStringLiteral("Replace the letter Template3.html in")));
    }

private:
    void noteStep(int percent)
    {
        // Looked up afresh at each step, since the progress window exists only for the length of a
        // run.
        const auto* progress = m_wizard->form->findChild<TProgressForm*>(QStringLiteral("ProgressForm"));
        const auto* bar = progress ? progress->findChild<QProgressBar*>(QStringLiteral("PBar")) : nullptr;
        // A missing window or bar is recorded as false or -1 instead of being dereferenced. The
        // bar's range starts at 0, so -1 cannot pass for a real value.
        m_steps << Step{percent, m_wizard->form->isEnabled(), progress && progress->isVisible(),
                        progress && progress->isEnabled(), bar ? bar->value() : -1};
    }

    // After a run, however it ended: the main window is usable and the progress window gone.
    void runIsOver()
    {
        QVERIFY(m_wizard->form->isEnabled());
        // Searches by type at any depth, so a progress window that is merely hidden still fails:
        // it has to be destroyed.
        QVERIFY(!m_wizard->form->findChild<TProgressForm*>());
    }

    // What the window looked like at each step of a run.
    struct Step
    {
        // The percentage carried by the signal, kept apart from barValue so that the two can be
        // compared.
        int percent;
        bool mainEnabled;
        bool progressVisible;
        bool progressEnabled;
        int barValue;
    };
    // Filled by noteStep in the order of the signals, so the index plus one is the number of the
    // letter.
    QList<Step> m_steps;
};

// The moc include below is needed because a Q_OBJECT class defined in a .cpp file has its
// generated code compiled in that same file.
QUILLOMAT_UI_TEST(RunTest);
#include "RunTest.moc"
