// The Project menu's New, Open, Save and Save As, driven through the window with
// scripted questions and file dialogs, checked against the files and the caption.

#include "UiTestSupport.h"
#include "model/Catalogue.h"
#include "projectfile/ProjectFile.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QWindow>
#include <cerrno>
#include <memory>

using namespace quillomat;
using namespace quillomat::test;

namespace {

using Kind = ScriptedDialogs::Kind;

// Runs the project commands with answers queued in advance, then compares the form's record, the
// widgets, the caption and the file on disk. The scripted dialogs draw on fileNames, answers and
// unsavedChoices and log each box in shown, so a test must queue its replies before it triggers a
// command; a std::nullopt file name stands for a cancelled dialog. Tests that first save a project
// through the window often clear shown afterwards, so that only the boxes of the command under
// test are counted. This helper reduces such a log to its kinds, which lets a whole sequence of
// boxes be compared at once.
QList<Kind> kinds(const QList<ScriptedDialogs::Shown>& shown)
{
    QList<Kind> result;
    for (const auto& box : shown)
        result << box.kind;
    return result;
}

} // namespace

// Has no data members of its own: the window and the temporary folder come from WindowFixture. The
// settings outlive a window, which recentProjects relies on and which init therefore has to reset.
class ProjectCommandsTest : public QObject, protected WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpTestApplication(); }

    void init()
    {
        // Must come before the window opens, so that recent projects and the last folder of an
        // earlier test do not show up in this one.
        clearSettings();
        QVERIFY(openWindow(false));
    }

    void cleanup()
    {
        const QString leftOver = closeWindow();
        QVERIFY2(leftOver.isEmpty(), qPrintable(leftOver));
    }

    // Saves twice: the first time the project has no file and Save has to ask for one, the second
    // time it has to reuse that file silently.
    void saveAtStartActsAsSaveAs()
    {
        Wizard& w = *m_wizard;
        fillSomeAnswers();
        // The name is queued without an extension; the caption, the session and the file must all
        // end up with golf.prj.
        w.dialogs.fileNames << inTemp(QStringLiteral("golf"));
        w.action("actionSaveProject")->trigger();

        const auto dialogs = w.dialogs.shownOf(Kind::SaveFile);
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0].caption, QStringLiteral("Save Project"));
        QCOMPARE(dialogs[0].filter, QStringLiteral("Projects (*.prj)"));
        QCOMPARE(dialogs[0].text, QString());
        // The extension is added before anything is written, so no file under the bare name may
        // appear beside the project.
        QVERIFY(QFile::exists(inTemp(QStringLiteral("golf.prj"))));
        QVERIFY(!QFile::exists(inTemp(QStringLiteral("golf"))));
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - golf.prj"));
        QCOMPARE(w.form->session().currentFile(), fspath(inTemp(QStringLiteral("golf.prj"))));

        // The file holds what the window shows.
        ProjectRecord saved;
        loadProject(fspath(inTemp(QStringLiteral("golf.prj"))), saved);
        // Comparing whole records covers the list and the choice set by fillSomeAnswers, not just
        // the topic.
        QVERIFY(saved == w.form->record());
        QCOMPARE(saved.text(Field::Topic), std::string("golf"));

        // A later Save writes the same file, without a dialog.
        w.line("Topic")->setText(QStringLiteral("tennis"));
        w.action("actionSaveProject")->trigger();
        // The count covers both saves, so it still being 1 means that the second one opened no box
        // of any kind.
        QCOMPARE(w.dialogs.shown.size(), 1);
        loadProject(fspath(inTemp(QStringLiteral("golf.prj"))), saved);
        QCOMPARE(saved.text(Field::Topic), std::string("tennis"));
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - golf.prj"));
    }

    void saveAsExtension_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("file");
        QTest::addRow("no extension") << "golf"
                                      << "golf.prj";
        // The extension is recognised whatever its case, so it is neither doubled nor changed to
        // lower case.
        QTest::addRow("capital PRJ kept") << "GOLF.PRJ"
                                          << "GOLF.PRJ";
        // A foreign extension is treated as part of the name: .prj is appended to it and does not
        // replace it.
        QTest::addRow("other extension") << "golf.txt"
                                         << "golf.txt.prj";
    }

    void saveAsExtension()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, file);
        Wizard& w = *m_wizard;
        w.dialogs.fileNames << inTemp(chosen);
        w.action("actionSaveProjectAs")->trigger();
        // Listing the whole folder also catches stray files, such as one left under the name
        // without its extension.
        QCOMPARE(QDir(m_temp->path()).entryList(QDir::Files), QStringList{file});
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - ") + file);
        QVERIFY(!w.form->session().untitled());
    }

    // Qt would take "[*]" in a caption for its modified marker and drop it.
    void captionShowsTheFileNameAsItIs()
    {
        Wizard& w = *m_wizard;
        w.dialogs.fileNames << inTemp(QStringLiteral("a[*]b"));
        w.action("actionSaveProjectAs")->trigger();
        QVERIFY(QFileInfo::exists(inTemp(QStringLiteral("a[*]b.prj"))));
        QVERIFY(w.form->windowHandle());
        // Reads the title of the native window, where Qt has already dealt with its "[*]" marker;
        // a dropped marker would show here as "ab.prj".
        QCOMPARE(w.form->windowHandle()->title(), QStringLiteral("Quillomat - a[*]b.prj"));
    }

    void saveAsOffersTheLastChosenName()
    {
        Wizard& w = *m_wizard;
        w.dialogs.fileNames << inTemp(QStringLiteral("first")) << inTemp(QStringLiteral("second"));
        w.action("actionSaveProjectAs")->trigger();
        w.action("actionSaveProjectAs")->trigger();
        const auto dialogs = w.dialogs.shownOf(Kind::SaveFile);
        QCOMPARE(dialogs.size(), 2);
        // The dialog offers the name as it was chosen, "first", not the "first.prj" that was
        // written.
        QCOMPARE(dialogs[1].text, inTemp(QStringLiteral("first")));
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - second.prj"));
    }

    // A failed Save As warns, keeps the old file and name, and the changes stay unsaved.
    void saveAsWhoseWriteFailsKeepsTheOldName()
    {
        Wizard& w = *m_wizard;
        fillSomeAnswers();
        w.dialogs.fileNames << inTemp(QStringLiteral("golf"));
        w.action("actionSaveProjectAs")->trigger();
        // Keeps the bytes of the good file, so that the check after the failed save can show that
        // it was not touched at all.
        const QByteArray saved = readText(inTemp(QStringLiteral("golf.prj")));
        w.line("Topic")->setText(QStringLiteral("tennis"));

        // A folder that does not exist makes the write fail without any need to change access
        // rights.
        const QString target = inTemp(QStringLiteral("missing folder/tennis.prj"));
        w.dialogs.fileNames << target;
        w.action("actionSaveProjectAs")->trigger();

        auto warnings = w.dialogs.shownOf(Kind::Warning);
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings[0].caption, QStringLiteral("Warning"));
        QCOMPARE(warnings[0].text, QStringLiteral("Cannot save file \"%1\". The folder \"%2\" does not exist.")
                                       .arg(target, inTemp(QStringLiteral("missing folder"))));
        // The star must stay: the topic is now "tennis" while golf.prj still holds "golf".
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - golf.prj*"));
        QCOMPARE(w.form->session().currentFile(), fspath(inTemp(QStringLiteral("golf.prj"))));
        QCOMPARE(readText(inTemp(QStringLiteral("golf.prj"))), saved);
        QVERIFY(!QFileInfo::exists(inTemp(QStringLiteral("missing folder"))));

        // Save writes the old file again, without a dialog.
        w.action("actionSaveProject")->trigger();
        // The two dialogs counted are those of the two Save As commands above; Save itself must
        // not add a third.
        QCOMPARE(w.dialogs.shownOf(Kind::SaveFile).size(), 2);
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - golf.prj"));
        ProjectRecord onDisk;
        loadProject(fspath(inTemp(QStringLiteral("golf.prj"))), onDisk);
        QCOMPARE(onDisk.text(Field::Topic), std::string("tennis"));
    }

    void saveAsAsksBeforeReplacingAFile_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addRow("Yes replaces it") << true;
    }

    void saveAsAsksBeforeReplacingAFile()
    {
        QFETCH(bool, replace);
        const QString other = inTemp(QStringLiteral("other.prj"));
        // The file in the way is a valid project with a different topic, so the topic read back
        // tells which of the two contents survived.
        QVERIFY(writeText(other, "[Project]\r\nTopic=chess\r\n"));
        Wizard& w = *m_wizard;
        fillSomeAnswers();
        w.dialogs.fileNames << inTemp(QStringLiteral("other"));
        w.dialogs.answers << replace;
        if (!replace)
            w.dialogs.fileNames << std::nullopt;
        w.action("actionSaveProjectAs")->trigger();

        const auto confirms = w.dialogs.shownOf(Kind::Confirm);
        QCOMPARE(confirms.size(), 1);
        QCOMPARE(confirms[0].caption, QStringLiteral("Save Project"));
        // The name chosen was "other", but the question is about other.prj: the extension has to
        // be added before looking for an existing file, or the replacement would go unasked.
        QCOMPARE(
            confirms[0].text,
            QStringLiteral("\"%1\" already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(other)));
        ProjectRecord onDisk;
        loadProject(fspath(other), onDisk);
        QCOMPARE(onDisk.text(Field::Topic), std::string(replace ? "golf" : "chess"));
        QCOMPARE(w.caption(),
                 replace ? QStringLiteral("Quillomat - other.prj") : QStringLiteral("Quillomat - Untitled*"));
        if (!replace)
            QCOMPARE(w.dialogs.shownOf(Kind::SaveFile).last().text, inTemp(QStringLiteral("other")));
    }

    // The caption carries the desktop's mark while the answers differ from the file's.
    void captionMarksUnsavedChanges()
    {
        Wizard& w = *m_wizard;
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - Untitled"));
        QTest::keyClicks(w.line("Topic"), QStringLiteral("golf"));
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - Untitled*"));
        QVERIFY(w.form->isWindowModified());
        w.dialogs.fileNames << inTemp(QStringLiteral("golf"));
        w.action("actionSaveProject")->trigger();
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - golf.prj"));

        // Deleting the last letter gives "gol" and sets the star; typing "f" again removes it. The
        // mark therefore comes from comparing the answers with the saved ones, not from a flag set
        // by an edit.
        QTest::keyClick(w.line("Topic"), Qt::Key_Backspace);
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - golf.prj*"));
        QTest::keyClicks(w.line("Topic"), QStringLiteral("f"));
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - golf.prj"));
        w.list("Bonuses")->setPlainText(QStringLiteral("Putting guide"));
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - golf.prj*"));
        w.list("Bonuses")->clear();
        // Clearing the list has brought the answers back to the saved state, so the star expected
        // next is due to the changed choice alone.
        QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("CheckBox2")), Qt::LeftButton);
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - golf.prj*"));
    }

    // New, Open and Quit with unsaved changes ask Save / Discard / Cancel, captioned by the
    // command, instead of their own question; the window acts on the answer.
    void unsavedChanges_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("titled");
        QTest::addColumn<bool>("goesOn");
        // One row per command: its caption, both ways of naming the project and each choice
        // reach the window; the choices' own cases are the session's.
        const auto add = [](const char* command, const char* what, UnsavedChoice choice, bool titled, bool goesOn) {
            // The row name is put together printf-style, for example "Open, Save". The choice is
            // stored as an int and cast back in the test.
            QTest::addRow("%s, %s", command, what) << QString::fromLatin1(command) << int(choice) << titled << goesOn;
        };
        add("New", "Discard while untitled", UnsavedChoice::Discard, false, true);
        add("Open", "Save", UnsavedChoice::Save, true, true);
        add("Quit", "Cancel", UnsavedChoice::Cancel, true, false);
    }

    void unsavedChanges()
    {
        QFETCH(QString, command);
        QFETCH(int, choice);
        QFETCH(bool, titled);
        QFETCH(bool, goesOn);
        const QString chess = inTemp(QStringLiteral("chess.prj"));
        QVERIFY(writeText(chess, "[Project]\r\nTopic=chess\r\n"));
        Wizard& w = *m_wizard;
        QString file;
        // Saves the project while it is still empty, so the answers filled in afterwards count as
        // unsaved changes to golf.prj, and the question has a file name to show.
        if (titled) {
            file = inTemp(QStringLiteral("golf.prj"));
            w.dialogs.fileNames << file;
            w.action("actionSaveProjectAs")->trigger();
        }
        fillSomeAnswers();
        // Copied before the command runs, because a successful Open replaces the form's record and
        // nothing would be left to compare the saved file with.
        const ProjectRecord edited = w.form->record();
        w.dialogs.shown.clear();

        w.dialogs.unsavedChoices << static_cast<UnsavedChoice>(choice);
        const bool saves = static_cast<UnsavedChoice>(choice) == UnsavedChoice::Save;
        // A file name is queued only when the command gets as far as the open dialog; after Cancel
        // it would stay in the queue.
        if (goesOn && command == QStringLiteral("Open"))
            w.dialogs.fileNames << chess;
        // New and Open go through their menu actions, Quit through the window's exit button.
        if (command == QStringLiteral("New"))
            w.action("actionNewProject")->trigger();
        else if (command == QStringLiteral("Open"))
            w.action("actionOpenProject")->trigger();
        else
            w.button("btnExit")->click();

        const auto asked = w.dialogs.shownOf(Kind::Unsaved);
        QCOMPARE(asked.size(), 1);
        // The caption follows the command: "New" becomes "New Project", while Quit stands alone.
        QCOMPARE(asked[0].caption,
                 command == QStringLiteral("Quit") ? QStringLiteral("Quit") : command + QStringLiteral(" Project"));
        QCOMPARE(asked[0].text,
                 QStringLiteral("Do you want to save the changes to %1?\n"
                                "Your changes will be lost if you don't save them.")
                     .arg(titled ? QStringLiteral("\"golf.prj\"") : QStringLiteral("the untitled project")));
        QVERIFY(w.dialogs.shownOf(Kind::Question).isEmpty());

        // Save must have written the edited answers to golf.prj before Open loaded chess.prj over
        // them.
        if (saves && goesOn) {
            ProjectRecord onDisk;
            loadProject(fspath(file), onDisk);
            QVERIFY(onDisk == edited);
        }
        // After Cancel everything has to be as before: same answers, window still open, changes
        // still marked as unsaved. The checks further down apply only to a command that went on.
        if (!goesOn) {
            QVERIFY(w.form->record() == edited);
            QVERIFY(w.form->isVisible());
            QVERIFY(w.form->isWindowModified());
            QCOMPARE(w.line("Topic")->text(), QStringLiteral("golf"));
            return;
        }
        if (command == QStringLiteral("Quit")) {
            QVERIFY(!w.form->isVisible());
        } else if (command == QStringLiteral("New")) {
            QVERIFY(w.form->record() == ProjectRecord());
            QCOMPARE(w.caption(), QStringLiteral("Quillomat - Untitled"));
        } else {
            QCOMPARE(w.line("Topic")->text(), QStringLiteral("chess"));
            QCOMPARE(w.caption(), QStringLiteral("Quillomat - chess.prj"));
        }
    }

    void newProject_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("replaced");
        // A choice of -1 means that no question is expected, so the test queues no reply for it.
        QTest::addRow("nothing unsaved") << false << -1 << true;
        QTest::addRow("unsaved, Discard") << true << int(UnsavedChoice::Discard) << true;
        QTest::addRow("unsaved, Cancel") << true << int(UnsavedChoice::Cancel) << false;
    }

    void newProject()
    {
        QFETCH(bool, edited);
        QFETCH(int, choice);
        QFETCH(bool, replaced);
        Wizard& w = *m_wizard;
        fillSomeAnswers();
        w.dialogs.fileNames << inTemp(QStringLiteral("golf"));
        w.action("actionSaveProjectAs")->trigger();
        if (edited)
            w.line("Experts")->setText(QStringLiteral("Ben Hogan"));
        const ProjectRecord before = w.form->record();
        // Leaves the first page, so that both outcomes can be seen: a new project goes back to
        // page 0, a cancelled one stays on page 5.
        w.pages()->setCurrentIndex(5);
        // Drops the box of the Save As above, since the check that follows compares the whole log.
        w.dialogs.shown.clear();

        if (choice >= 0)
            w.dialogs.unsavedChoices << UnsavedChoice(choice);
        w.action("actionNewProject")->trigger();

        // Only unsaved changes are asked about; nothing else stands between New and a new project.
        QCOMPARE(kinds(w.dialogs.shown), edited ? QList<Kind>{Kind::Unsaved} : QList<Kind>{});
        if (edited)
            QCOMPARE(w.dialogs.shown[0].caption, QStringLiteral("New Project"));
        if (replaced) {
            QCOMPARE(w.pages()->currentIndex(), 0);
            QVERIFY(w.form->record() == ProjectRecord());
            QCOMPARE(w.caption(), QStringLiteral("Quillomat - Untitled"));
            QVERIFY(w.line("Topic")->text().isEmpty());
            QVERIFY(w.list("Bonuses")->toPlainText().isEmpty());
            // An empty project is not without a choice: the first of the three options is
            // selected, and CheckBox3 from fillSomeAnswers has to be gone.
            QVERIFY(w.find<QRadioButton>(QStringLiteral("CheckBox1"))->isChecked());
            QVERIFY(!w.find<QRadioButton>(QStringLiteral("CheckBox3"))->isChecked());
            // The next Save asks for a name again.
            w.dialogs.fileNames << std::nullopt;
            w.action("actionSaveProject")->trigger();
            // A dialog here shows that New also forgot golf.prj; otherwise Save would write the
            // empty project over it without asking.
            QCOMPARE(w.dialogs.shownOf(Kind::SaveFile).size(), 1);
        } else {
            QCOMPARE(w.pages()->currentIndex(), 5);
            QVERIFY(w.form->record() == before);
            QCOMPARE(w.line("Topic")->text(), QStringLiteral("golf"));
            QCOMPARE(w.caption(), QStringLiteral("Quillomat - golf.prj*"));
        }
    }

    // Writes the file with saveProject directly, not through the window, so only the way from file
    // to widgets is under test.
    void openShowsTheFileAndKeepsThePage()
    {
        ProjectRecord stored;
        stored.setFlag(Field::CheckBox3, true);
        stored.setText(Field::OutputDirectory, "Letters");
        stored.setText(Field::Topic, "chess");
        stored.setText(Field::Question2, "Which opening?");
        stored.setText(Field::Bonuses, "Opening book\r\nEndgame drills\r\n");
        const QString file = inTemp(QStringLiteral("chess.prj"));
        QCOMPARE(saveProject(fspath(file), stored), SaveResult::Written);

        Wizard& w = *m_wizard;
        // Any page but the first will do: unlike New, Open must not move the user back to page 0.
        w.pages()->setCurrentIndex(6);
        w.dialogs.fileNames << file;
        w.action("actionOpenProject")->trigger();

        // Nothing unsaved: straight to the dialog.
        QCOMPARE(kinds(w.dialogs.shown), (QList<Kind>{Kind::OpenFile}));
        QCOMPARE(w.dialogs.shown[0].caption, QStringLiteral("Open Project"));
        QCOMPARE(w.dialogs.shown[0].filter, QStringLiteral("Projects (*.prj)"));

        QVERIFY(w.form->record() == stored);
        QCOMPARE(w.pages()->currentIndex(), 6);
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - chess.prj"));
        QCOMPARE(w.line("Topic")->text(), QStringLiteral("chess"));
        QCOMPARE(w.line("Question2")->text(), QStringLiteral("Which opening?"));
        QCOMPARE(w.line("OutputDirectory")->text(), QStringLiteral("Letters"));
        // A question the file holds no answer to has to be shown empty.
        QCOMPARE(w.line("Experts")->text(), QString());
        // The record separates list lines with CR LF, the editor with a bare newline; the line
        // break at the end is kept as well.
        QCOMPARE(w.list("Bonuses")->toPlainText(), QStringLiteral("Opening book\nEndgame drills\n"));
        QVERIFY(w.find<QRadioButton>(QStringLiteral("CheckBox3"))->isChecked());
        QVERIFY(!w.find<QRadioButton>(QStringLiteral("CheckBox1"))->isChecked());
        // Showing the file's values wrote nothing new into the record.
        QVERIFY(w.form->record() == stored);

        // The open dialog offers its last choice next time.
        w.dialogs.fileNames << std::nullopt;
        w.action("actionOpenProject")->trigger();
        // The offered name is the full path chosen before. The dialog is cancelled, but what it
        // was given is already in the log.
        QCOMPARE(w.dialogs.shownOf(Kind::OpenFile).last().text, file);
    }

    // A file can switch off all three options, although clicking radio buttons never leads to that
    // state. The window must show none selected and must not fall back to the first.
    void openAProjectWithNoChoice()
    {
        const QString file = inTemp(QStringLiteral("none.prj"));
        QVERIFY(writeText(file, "[Project]\r\nCB1=0\r\nCB2=0\r\nCB3=0\r\n"));
        Wizard& w = *m_wizard;
        w.dialogs.fileNames << file;
        w.action("actionOpenProject")->trigger();
        for (const Field field : {Field::CheckBox1, Field::CheckBox2, Field::CheckBox3}) {
            // The radio buttons carry the catalogue names of their fields as object names, which
            // is how the loop finds them.
            QVERIFY(!w.find<QRadioButton>(qstr(fieldInfo(field).name))->isChecked());
            QVERIFY(!w.form->record().flag(field));
        }
        // A choice can still be made afterwards.
        QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("CheckBox2")), Qt::LeftButton);
        QVERIFY(w.form->record().flag(Field::CheckBox2));
    }

    void refusalChangesNothing_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("cancelsDialog");
        QTest::addColumn<QList<Kind>>("shown");
        // The last column lists the boxes expected in order; from it the test also works out how
        // to answer the question about unsaved changes.
        QTest::addRow("New, Cancel") << "actionNewProject" << true << QList<bool>{} << false
                                     << QList<Kind>{Kind::Unsaved};
        QTest::addRow("Open, Cancel") << "actionOpenProject" << false << QList<bool>{} << true
                                      << QList<Kind>{Kind::OpenFile};
        QTest::addRow("Open, Discard, Cancel")
            << "actionOpenProject" << true << QList<bool>{} << true << QList<Kind>{Kind::Unsaved, Kind::OpenFile};
        // The project has unsaved changes, yet no question is expected: Save As discards nothing,
        // so only its file dialog appears.
        QTest::addRow("Save As, Cancel") << "actionSaveProjectAs" << true << QList<bool>{} << true
                                         << QList<Kind>{Kind::SaveFile};
    }

    void refusalChangesNothing()
    {
        QFETCH(QString, item);
        QFETCH(bool, edited);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, cancelsDialog);
        QFETCH(QList<Kind>, shown);
        Wizard& w = *m_wizard;
        fillSomeAnswers();
        w.dialogs.fileNames << inTemp(QStringLiteral("golf"));
        w.action("actionSaveProjectAs")->trigger();
        if (edited)
            w.line("Experts")->setText(QStringLiteral("Ben Hogan"));
        // The reply follows from the expected boxes. For Unsaved followed by OpenFile it must be
        // Discard, so that the command reaches the dialog that is then cancelled; for Unsaved
        // alone it is Cancel.
        if (shown.contains(Kind::Unsaved))
            w.dialogs.unsavedChoices << (shown.contains(Kind::OpenFile) ? UnsavedChoice::Discard
                                                                        : UnsavedChoice::Cancel);
        const QString caption = w.caption();
        const ProjectRecord before = w.form->record();
        // The bytes on disk are kept too, so a command that wrote the file and then stopped would
        // be noticed.
        const QByteArray fileBefore = readText(inTemp(QStringLiteral("golf.prj")));
        w.dialogs.shown.clear();

        for (const bool answer : answers)
            w.dialogs.answers << answer;
        if (cancelsDialog)
            w.dialogs.fileNames << std::nullopt;
        w.find<QAction>(item)->trigger();

        // Compares kinds and order together: a box too many, too few or out of turn fails here.
        QCOMPARE(kinds(w.dialogs.shown), shown);
        QVERIFY(w.form->record() == before);
        QCOMPARE(w.line("Topic")->text(), QStringLiteral("golf"));
        QCOMPARE(w.caption(), caption);
        // The caption must be unchanged and must also have been right beforehand, with a star only
        // in the rows that edit the project.
        QCOMPARE(caption, edited ? QStringLiteral("Quillomat - golf.prj*") : QStringLiteral("Quillomat - golf.prj"));
        QCOMPARE(readText(inTemp(QStringLiteral("golf.prj"))), fileBefore);
    }

    void aFileThatCannotBeReadShowsTheErrorBox_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QList<int>>("unsaved");
        // Discard has to be queued because fillSomeAnswers leaves unsaved changes and Open asks
        // about them before it shows its dialog.
        QTest::addRow("Open") << "actionOpenProject" << QList<int>{int(UnsavedChoice::Discard)};
    }

    void aFileThatCannotBeReadShowsTheErrorBox()
    {
        QFETCH(QString, item);
        QFETCH(QList<int>, unsaved);
        // A folder stands where the project file is expected: it exists but cannot be read.
        const QString folder = inTemp(QStringLiteral("folder.prj"));
        QVERIFY(QDir().mkpath(folder));
        Wizard& w = *m_wizard;
        fillSomeAnswers();
        const ProjectRecord before = w.form->record();
        for (const int choice : unsaved)
            w.dialogs.unsavedChoices << static_cast<UnsavedChoice>(choice);
        w.dialogs.fileNames << folder;
        w.find<QAction>(item)->trigger();

        const auto errors = w.dialogs.shownOf(Kind::Error);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].caption, QStringLiteral("Quillomat"));
        // The error number is taken from EISDIR and not written out, so the expected text follows
        // the platform's value.
        QCOMPARE(errors[0].text,
                 QStringLiteral("Cannot open file \"%1\". I/O error %2: Is a directory.").arg(folder).arg(EISDIR));
        // Discard was chosen, but the load failed, so the answers must still be there: they may be
        // replaced only once a file has been read.
        QVERIFY(w.form->record() == before);
        QCOMPARE(w.line("Topic")->text(), QStringLiteral("golf"));
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - Untitled*"));
        QVERIFY(w.form->session().untitled());
    }

    // Every field typed into the window comes back the same through Save, New and Open.
    void everyFieldSurvivesSaveAndOpen()
    {
        Wizard& w = *m_wizard;
        // Going through the catalogue means that a newly added field is tested without a change
        // here.
        for (const FieldInfo& info : catalogue()) {
            const QString name = qstr(info.name);
            if (info.kind == FieldKind::List) {
                // The lookup takes a C string, so the name is copied into a temporary std::string,
                // which lives until the end of the statement.
                QPlainTextEdit* edit = w.list(std::string(info.name).c_str());
                edit->setFocus();
                QTest::keyClicks(edit, name + QStringLiteral(" one"));
                QTest::keyClick(edit, Qt::Key_Return);
                QTest::keyClicks(edit, QStringLiteral("two"));
            } else if (info.kind != FieldKind::Flag) {
                // Each value contains the field's own name, so two fields swapped on saving or
                // loading would not go unnoticed.
                QTest::keyClicks(w.line(std::string(info.name).c_str()), QStringLiteral("a ") + name);
            }
        }
        QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("CheckBox2")), Qt::LeftButton);
        const ProjectRecord typed = w.form->record();
        // Lines are joined by CR LF, with none added after the last: "Facts one", Return, "two"
        // becomes "Facts one\r\ntwo".
        QCOMPARE(typed.text(Field::Facts), std::string("Facts one\r\ntwo"));
        QCOMPARE(typed.text(Field::activity_2), std::string("a activity_2"));
        QVERIFY(typed.flag(Field::CheckBox2));

        w.dialogs.fileNames << inTemp(QStringLiteral("all"));
        w.action("actionSaveProjectAs")->trigger();
        ProjectRecord onDisk;
        // Reading the file directly separates a fault in saving from one in opening; the two could
        // otherwise cancel each other out.
        loadProject(fspath(inTemp(QStringLiteral("all.prj"))), onDisk);
        QVERIFY(onDisk == typed);

        w.dialogs.fileNames << inTemp(QStringLiteral("all.prj"));
        // New empties the window first. Without it, an Open that did nothing would pass, because
        // the typed answers would still be on show. The project has just been saved, so no
        // question comes up.
        w.action("actionNewProject")->trigger();
        QVERIFY(w.form->record() == ProjectRecord());
        w.action("actionOpenProject")->trigger();
        QVERIFY(w.form->record() == typed);
        QCOMPARE(w.list("Facts")->toPlainText(), QStringLiteral("Facts one\ntwo"));
        QCOMPARE(w.line("activity_2")->text(), QStringLiteral("a activity_2"));
        QVERIFY(w.find<QRadioButton>(QStringLiteral("CheckBox2"))->isChecked());
    }

    // An edit that would give an answer a project file cannot hold is undone, and a note under
    // the field names the question and the reason; what the field keeps comes back exactly after
    // Save and Open.
    void answersAFileCannotHoldAreRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed"); // key by key, "\n" as Return
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("reason"); // empty when nothing is refused
        // Adds one row under a printf-style name and turns the plain strings into the column
        // types; an empty reason marks a row in which nothing is refused.
        const auto row = [](const char* name, const char* field, const QString& typed, const QString& pasted,
                            const QString& kept, const char* reason) {
            QTest::addRow("%s", name) << QString::fromLatin1(field) << typed << pasted << kept
                                      << QString::fromUtf8(reason);
        };
        const QString eof(QChar(26));
        // Typed key by key, only the second "~" is refused and the "b" after it goes in, leaving
        // "a~b".
        row("~~ typed in a list", "Bonuses", "a~~b", "", "a~b", "\"~~\"");
        // A paste is refused as a whole: not even its harmless first part "\ntwo" is added to
        // "one".
        row("~~ pasted in a list", "Facts", "one", "\ntwo~~three", "one", "\"~~\"");
        // Return after "a~" would leave a line ending in "~" with another below it, so that key is
        // dropped and "b" joins the same line.
        row("a list line ending in ~", "Discoveries", "a~\nb", "", "a~b", "ends in \"~\"");
        row("character 26 in a text field", "Topic", "golf", "x" + eof + "y", "golf", "character 26");
        row("character 26 in a list", "Corrections", "", "a\nb" + eof, "", "character 26");
        row("character 26 in the folder field", "OutputDirectory", "", "out" + eof, "", "character 26");
        // The string is built from QChar(0) because a literal would end at the NUL and paste
        // nothing.
        row("NUL in a text field", "Product", "", QString(QChar(0)), "", "NUL");
        row("a bell in a list", "Testimonials", "Great", "\a", "Great", "control characters");
        // The rule about "~~" applies to lists only; a one-line answer keeps it.
        row("~~ in a text field is kept", "Topic", "a~~b", "", "a~~b", "");
        // A tab is not among the refused control characters, and the last line may end in "~",
        // since no line follows it.
        row("a tab in a list is kept", "Facts", "", "a\tb\n~c~", "a\tb\n~c~", "");
    }

    void answersAFileCannotHoldAreRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        QFETCH(QString, reason);
        Wizard& w = *m_wizard;
        const Field key = *fieldByKey(field.toStdString());
        QWidget* edit = w.find<QWidget>(field);
        QVERIFY(edit);
        // Reads the field whichever editor it is: what is not a QLineEdit is taken to be a
        // QPlainTextEdit, as the fields in the table are.
        const auto shown = [&] {
            if (auto* line = qobject_cast<QLineEdit*>(edit))
                return line->text();
            return static_cast<QPlainTextEdit*>(edit)->toPlainText();
        };
        edit->setFocus();
        // Sends one key at a time, so that a refusal affects a single character and the rest of
        // the text still arrives.
        for (const QChar c : typed) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::keyClicks(edit, QString(c));
        }
        // Goes through the clipboard and Ctrl+V, so the editor's own paste handling is tested and
        // not just setting its text.
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        }

        // The reason shows under the field, no box takes the keyboard, and the field keeps the focus.
        QTest::qWait(0);
        QVERIFY(w.dialogs.shownOf(Kind::Warning).isEmpty());
        const QLabel* note = w.find<QLabel>(QStringLiteral("refusalNote"));
        QVERIFY(note);
        // The note has text exactly when the row names a reason, so the two rows in which
        // everything is kept also check that no note appears.
        QCOMPARE(note->text().isEmpty(), reason.isEmpty());
        QCOMPARE(QApplication::focusWidget(), edit);
        if (!reason.isEmpty()) {
            QVERIFY2(note->text().contains(reason), qPrintable(note->text()));
            QString question = qstr(fieldInfo(key).question);
            // The note quotes the question without its final colon, so the colon is removed before
            // the two are compared.
            question.remove(QRegularExpression(QStringLiteral(":$")));
            QVERIFY2(note->text().contains(QLatin1Char('"') + question + QLatin1Char('"')), qPrintable(note->text()));
        }
        QCOMPARE(shown(), kept);
        // Turns the visible text into its stored form: local 8-bit characters and CR LF between
        // lines, so "a\tb\n~c~" becomes "a\tb\r\n~c~".
        const std::string stored = kept.toLocal8Bit().replace("\n", "\r\n").toStdString();
        QCOMPARE(w.form->record().text(key), stored);

        w.dialogs.fileNames << inTemp(QStringLiteral("kept"));
        w.action("actionSaveProjectAs")->trigger();
        w.dialogs.fileNames << inTemp(QStringLiteral("kept.prj"));
        // The project was saved just before, so New and Open ask nothing. Emptying the fields in
        // between makes sure that the text compared below comes from the file.
        w.action("actionNewProject")->trigger();
        w.action("actionOpenProject")->trigger();
        QCOMPARE(w.form->record().text(key), stored);
        QCOMPARE(shown(), kept);
    }

    // Opened or saved projects come back in Project > Recent Projects, newest first, and
    // open from there as from the open dialog.
    void recentProjects()
    {
        Wizard& w = *m_wizard;
        QMenu* recent = w.find<QMenu>(QStringLiteral("menuRecentProjects"));
        QVERIFY(recent);
        // The menu builds its entries when it is about to open, so sending the signal fills it
        // without showing a popup.
        emit recent->aboutToShow();
        // With nothing to list, the menu holds a single disabled entry rather than none.
        QCOMPARE(recent->actions().size(), 1);
        QVERIFY(!recent->actions()[0]->isEnabled());

        fillSomeAnswers();
        w.dialogs.fileNames << inTemp(QStringLiteral("golf")) << inTemp(QStringLiteral("R&D"));
        w.action("actionSaveProjectAs")->trigger();
        w.action("actionSaveProjectAs")->trigger();
        emit recent->aboutToShow();
        QCOMPARE(recent->actions().size(), 2);
        // The last saved project comes first. An "&" in a menu text marks the access key, so the
        // one in "R&D" has to be doubled to be shown, while the single one before the 1 is meant
        // as such.
        QCOMPARE(recent->actions()[0]->text(),
                 QStringLiteral("&1 ") + QDir::toNativeSeparators(inTemp(QStringLiteral("R&&D.prj"))));
        QCOMPARE(recent->actions()[1]->text(),
                 QStringLiteral("&2 ") + QDir::toNativeSeparators(inTemp(QStringLiteral("golf.prj"))));

        // A new window of a later run still knows them; picking one opens it.
        m_wizard = std::make_unique<Wizard>();
        // The assignment destroyed the previous window, so w and recent must not be used from here
        // on. What the new window knows about recent projects can only come from the settings.
        m_wizard->form->show();
        Wizard& later = *m_wizard;
        QMenu* laterRecent = later.find<QMenu>(QStringLiteral("menuRecentProjects"));
        emit laterRecent->aboutToShow();
        // Entry 1 is golf.prj, the older of the two, so picking it also changes the order checked
        // below.
        laterRecent->actions()[1]->trigger();
        QVERIFY(later.dialogs.shown.isEmpty());
        QCOMPARE(later.caption(), QStringLiteral("Quillomat - golf.prj"));
        QCOMPARE(later.line("Topic")->text(), QStringLiteral("golf"));
        emit laterRecent->aboutToShow();
        // Opening a project moves it to the front of the list, ahead of R&D.prj.
        QCOMPARE(laterRecent->actions()[0]->text(),
                 QStringLiteral("&1 ") + QDir::toNativeSeparators(inTemp(QStringLiteral("golf.prj"))));

        // The dialogs start in the folder last used.
        later.action("actionNewProject")->trigger();
        later.dialogs.fileNames << std::nullopt;
        later.action("actionSaveProject")->trigger();
        // The project is untitled, so the dialog gets the folder and a closing slash but no file
        // name. In saveAtStartActsAsSaveAs, where no folder was remembered, this text is empty.
        QCOMPARE(later.dialogs.shownOf(Kind::SaveFile).last().text, m_temp->path() + QLatin1Char('/'));
    }

    // A refused keystroke leaves the field exactly as it was before it: text, cursor and
    // selection; the keys typed after it go in as usual, and the next accepted edit hides the note.
    void aRefusedKeystrokeLosesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("keys"); // the first is refused
        QTest::addColumn<QString>("after");
        // The cursor stands after the tilde, so a second one would make "one~~" and is refused;
        // "two" then gives "one~two".
        QTest::addRow("list, cursor after a tilde") << "Bonuses"
                                                    << "one~" << 4 << 4 << "~two"
                                                    << "one~two";
        // Anchor 3 and position 2 select the "y" backwards. Typing "~" over it would make "x~~",
        // so it is refused with the "y" still selected, and "w" then replaces it: "x~w".
        QTest::addRow("list, selection kept") << "Facts"
                                              << "x~y\nz" << 3 << 2 << "~w"
                                              << "x~w\nz";
        // Return would close a line ending in "~" and is refused, so the "b" goes onto the same
        // line.
        QTest::addRow("list, Return after a tilde") << "Discoveries"
                                                    << "a~" << 2 << 2 << "\nb"
                                                    << "a~b";
    }

    void aRefusedKeystrokeLosesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, start);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        Wizard& w = *m_wizard;
        auto* edit = w.list(field.toLatin1().constData());
        QVERIFY(edit);
        // Brings up the field's page and gives it the focus; without that the note could not be
        // visible, nor the focus checked.
        w.form->goToField(*fieldByKey(field.toStdString()));
        edit->setPlainText(start);
        QTextCursor cursor = edit->textCursor();
        // The anchor is set first and the cursor then moved with KeepAnchor, which preserves the
        // direction of the selection given in the row.
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
        const QLabel* note = w.find<QLabel>(QStringLiteral("refusalNote"));

        const auto type = [&](QChar c) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::keyClicks(edit, QString(c));
        };
        type(keys.front());
        QCOMPARE(edit->toPlainText(), start);
        // Anchor and position are compared separately, so a selection restored the wrong way round
        // would fail although it covers the same text.
        QCOMPARE(edit->textCursor().anchor(), anchor);
        QCOMPARE(edit->textCursor().position(), position);
        QVERIFY(note->isVisible());
        QCOMPARE(QApplication::focusWidget(), edit);
        for (const QChar c : keys.mid(1))
            type(c);
        QCOMPARE(edit->toPlainText(), after);
        // The keys after the refused one were accepted, and that has to take the note away again.
        QVERIFY(!note->isVisible());
        QVERIFY(w.dialogs.shown.isEmpty());
    }

    // In a one-line field a pasted text that cannot be stored is dropped as the keystroke was:
    // the text, the cursor and the undo steps stay, and typing goes on.
    void aRefusedPasteInALineKeepsItsUndo()
    {
        Wizard& w = *m_wizard;
        QLineEdit* topic = w.line("Topic");
        w.form->goToField(Field::Topic);
        QTest::keyClicks(topic, QStringLiteral("golf"));
        topic->setCursorPosition(2);
        // The "x" could be stored on its own, but the paste is dropped whole, so neither character
        // may appear in the field.
        QApplication::clipboard()->setText(QStringLiteral("x") + QChar(26));
        QTest::keyClick(topic, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(topic->text(), QStringLiteral("golf"));
        QCOMPARE(topic->cursorPosition(), 2);
        QVERIFY(w.find<QLabel>(QStringLiteral("refusalNote"))->isVisible());
        QTest::keyClicks(topic, QStringLiteral("!"));
        QCOMPARE(topic->text(), QStringLiteral("go!lf"));
        // One undo must remove just the "!". QLineEdit::setText clears the undo history, so a
        // refusal that worked by setting the old text again would fail here.
        topic->undo();
        QCOMPARE(topic->text(), QStringLiteral("golf"));
        QCOMPARE(w.form->record().text(Field::Topic), std::string("golf"));

        // A new project's fields hold none of what the note spoke of.
        QTest::keyClick(topic, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(w.find<QLabel>(QStringLiteral("refusalNote"))->isVisible());
        // "golf" was never saved, so New asks about it first and needs a reply.
        w.dialogs.unsavedChoices << UnsavedChoice::Discard;
        w.action("actionNewProject")->trigger();
        QVERIFY(!w.find<QLabel>(QStringLiteral("refusalNote"))->isVisible());
    }

    // The settings file is named after the program; one left under the earlier name is
    // read once, while the program has no settings of its own, and left as it was.
    void formerSettingsAreTakenOverOnce()
    {
        const QString organization = QCoreApplication::organizationName();
        const QStringList projects{inTemp(QStringLiteral("golf.prj"))};
        // Confirms which file the plain QSettings constructor uses here, since the rest of the
        // test depends on it being a different one from the former file.
        QCOMPARE(QFileInfo(QSettings().fileName()).completeBaseName(), QStringLiteral("Quillomat"));
        {
            // The inner block ends the life of this object, which writes its values out before
            // takeOverFormerSettings looks for them.
            QSettings former(organization, QStringLiteral("Orvantis"));
            former.setValue(QStringLiteral("recentProjects"), projects);
            former.setValue(QStringLiteral("lastFolder"), m_temp->path());
        }
        takeOverFormerSettings();
        // The window was opened before the former settings existed, so the list has to be read
        // from the settings when asked for, not remembered from the start.
        QCOMPARE(m_wizard->form->findChild<ProjectCommands*>()->recentProjects(), projects);
        QCOMPARE(QSettings().value(QStringLiteral("lastFolder")).toString(), m_temp->path());

        // From then on the program's own settings count; the former file is not read again.
        QSettings().setValue(QStringLiteral("recentProjects"), QStringList());
        // The program's own list is now empty but present, and that is enough to stop a second
        // takeover; otherwise a cleared list would fill up again.
        takeOverFormerSettings();
        QVERIFY(QSettings().value(QStringLiteral("recentProjects")).toStringList().isEmpty());
        QCOMPARE(
            QSettings(organization, QStringLiteral("Orvantis")).value(QStringLiteral("recentProjects")).toStringList(),
            projects);
        // Empties the former settings, so that a later test or run does not take them over.
        QSettings(organization, QStringLiteral("Orvantis")).clear();
    }

    // A file given on the command line, dropped on the window or picked from the list opens
    // as Open Project would once a file is chosen, after the question about unsaved changes.
    void openingAGivenFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("opens");
        // Makes three rows for each of the two ways in, six in all. The 0 in the first of them is
        // a filler: without an edit, the test queues no choice.
        for (const char* how : {"command line", "drop"}) {
            QTest::addRow("%s", how) << how << false << 0 << true;
            QTest::addRow("%s, unsaved, Discard", how) << how << true << int(UnsavedChoice::Discard) << true;
            QTest::addRow("%s, unsaved, Cancel", how) << how << true << int(UnsavedChoice::Cancel) << false;
        }
    }

    void openingAGivenFile()
    {
        QFETCH(QString, how);
        QFETCH(bool, edited);
        QFETCH(int, choice);
        QFETCH(bool, opens);
        const QString chess = inTemp(QStringLiteral("chess.prj"));
        QVERIFY(writeText(chess, "[Project]\r\nTopic=chess\r\n"));
        Wizard& w = *m_wizard;
        if (edited) {
            w.line("Topic")->setText(QStringLiteral("golf"));
            w.dialogs.unsavedChoices << static_cast<UnsavedChoice>(choice);
        }
        if (how == QStringLiteral("drop")) {
            // The drop is played through events sent straight to the form. data must outlive both
            // of them, since the events hold only a pointer to it.
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(chess)});
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.form.get(), &enter);
            // A window receives a drop only after it has accepted the drag, so an unaccepted enter
            // event would mean that real drops never arrive.
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.form.get(), &drop);
        } else {
            // Calls the form's function for a given file directly instead of starting the program
            // with an argument.
            w.form->openProjectFile(chess);
        }
        // The question comes up once when there are edits and not at all otherwise, however the
        // file was handed over.
        QCOMPARE(w.dialogs.shownOf(Kind::Unsaved).size(), edited ? 1 : 0);
        QVERIFY(w.dialogs.shownOf(Kind::Question).isEmpty());
        QCOMPARE(w.line("Topic")->text(), opens ? QStringLiteral("chess") : QStringLiteral("golf"));
        QCOMPARE(w.caption(),
                 opens ? QStringLiteral("Quillomat - chess.prj") : QStringLiteral("Quillomat - Untitled*"));
    }

    // A file that holds something but no project is refused with its name, and nothing
    // changes: not the answers, not the caption, not the file (a later Save goes elsewhere).
    void openingAFileThatIsNoProjectIsRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("holds");
        QTest::addRow("Open, a shopping list") << "open" << QByteArray("eggs\nflour\nmilk\n") << "no [Project] section";
        // This one has the layout of a settings file but the wrong section, so the section itself
        // must be looked for and not just the format.
        QTest::addRow("Open, another program's settings")
            << "open" << QByteArray("[Window]\r\nWidth=800\r\n") << "no [Project] section";
        // The literal is split because a hex escape takes in all hex digits that follow, and "E"
        // is one. The length 9 is given because the data contains NUL bytes, at which a plain C
        // string would end.
        QTest::addRow("command line, binary data") << "command line"
                                                   << QByteArray("\x7F"
                                                                 "ELF\x02\x01\x01\0\0",
                                                                 9)
                                                   << "binary data";
    }

    void openingAFileThatIsNoProjectIsRefused()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, content);
        QFETCH(QString, holds);
        const QString list = inTemp(QStringLiteral("list.txt"));
        QVERIFY(writeText(list, content));
        Wizard& w = *m_wizard;
        fillSomeAnswers();
        w.dialogs.fileNames << inTemp(QStringLiteral("golf"));
        // Saving first leaves a titled project without changes, so no question about unsaved
        // changes comes before the error.
        w.action("actionSaveProjectAs")->trigger();
        const ProjectRecord before = w.form->record();

        if (how == QStringLiteral("open")) {
            w.dialogs.fileNames << list;
            w.action("actionOpenProject")->trigger();
        } else {
            w.form->openProjectFile(list);
        }

        const auto errors = w.dialogs.shownOf(Kind::Error);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].text, QStringLiteral("\"%1\" is not a project file: it holds %2.").arg(list, holds));
        QVERIFY(w.form->record() == before);
        QCOMPARE(w.line("Topic")->text(), QStringLiteral("golf"));
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - golf.prj"));
        w.line("Topic")->setText(QStringLiteral("tennis"));
        // Had the refused file become the current one, this Save would overwrite it; its bytes
        // must be the same as before.
        w.action("actionSaveProject")->trigger();
        QCOMPARE(readText(list), content);
    }

    // Covers a path that leads nowhere, as opposed to a file with the wrong content: the message
    // gives the system's reason, and the unsaved answers stay, star included.
    void openingAMissingFileIsRefused()
    {
        Wizard& w = *m_wizard;
        fillSomeAnswers();
        const ProjectRecord before = w.form->record();
        w.form->openProjectFile(inTemp(QStringLiteral("gone.prj")));
        const auto errors = w.dialogs.shownOf(Kind::Error);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].text, QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                                     .arg(QDir::toNativeSeparators(inTemp(QStringLiteral("gone.prj")))));
        QVERIFY(w.form->record() == before);
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - Untitled*"));
    }

private:
    // Sets one answer of each sort, a line, a list and a choice, and leaves them unsaved. Many
    // tests expect the topic "golf" from here, and the choice is not the one a new project starts
    // with, so a reset can be seen.
    void fillSomeAnswers()
    {
        Wizard& w = *m_wizard;
        w.line("Topic")->setText(QStringLiteral("golf"));
        w.list("Bonuses")->setPlainText(QStringLiteral("Putting guide\nSwing video\n"));
        QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("CheckBox3")), Qt::LeftButton);
    }
};

// The moc output included below needs the complete class, so it has to stay after the definition.
QUILLOMAT_UI_TEST(ProjectCommandsTest);
#include "ProjectCommandsTest.moc"
