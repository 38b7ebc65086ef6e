// The wizard window driven as a user drives it: start state, pages, navigation, layout,
// pictures, fields, the folder picker, the Help items and the quit question.

#include "UiTestSupport.h"
#include "model/Catalogue.h"
#include "platform/FileError.h"
#include "ui/Dialogs.h"
#include "ui/ErrorBox.h"
#include "ui/Pictures.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cerrno>
#include <memory>
#include <stdexcept>

using namespace quillomat;
using namespace quillomat::test;

namespace {

// The page (0 to kFinishPage) that holds `widget`, or -1.
int pageOf(const QTabWidget* pages, const QWidget* widget)
{
    // The search goes through isAncestorOf, so a widget nested in containers inside a page is
    // found too. A widget outside the page control, such as btnNext below it, gives -1, and no
    // field's expected page equals that.
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->widget(i)->isAncestorOf(widget))
            return i;
    }
    return -1;
}

// The button a box answers with when Escape is pressed in it; none when it stays open.
QAbstractButton* escapedWith(QMessageBox& box)
{
    // open() returns at once where exec() would block, so this function can send the key itself
    // while the box is up.
    box.open();
    if (!QTest::qWaitForWindowExposed(&box))
        return nullptr;
    // Escape triggers the button that the box regards as its escape button. The box then hides and
    // clickedButton() names that button. If there is no such button, the box ignores the key and
    // stays visible.
    QTest::keyClick(&box, Qt::Key_Escape);
    return box.isVisible() ? nullptr : box.clickedButton();
}

// Separators come back as "-", so one list comparison checks the order and the grouping of a menu
// as well as its texts.
QStringList actionTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of a
// data-driven one, so every case starts with a newly opened window in m_wizard and leaves nothing
// behind for the next. QObject has to stay the first base class, since moc requires it.
class WindowTest : public QObject, protected WindowFixture
{
    Q_OBJECT

private slots:
    // Runs once before the first test function, so the application-wide settings are in place
    // before any window is built.
    void initTestCase() { setUpTestApplication(); }

    void init()
    {
        // A failed check in init() makes Qt Test skip the test function, so the tests can use
        // m_wizard without testing it first.
        QVERIFY(openWindow(false));
        // A page is laid out when first shown, as the user would see it.
        QTabWidget* pages = m_wizard->pages();
        // Counting down visits page 0 last. The window is therefore back on Welcome when a test
        // begins, which startState() checks and the page-walking tests build on.
        for (int i = pages->count() - 1; i >= 0; --i)
            pages->setCurrentIndex(i);
        // Layout requests are posted events. Handling them here lets the geometry tests read
        // settled positions straight away.
        QApplication::processEvents();
    }

    void cleanup()
    {
        // closeWindow() returns a text that is empty when all is well. Anything else fails the
        // test that has just run and is printed as the reason.
        const QString leftOver = closeWindow();
        QVERIFY2(leftOver.isEmpty(), qPrintable(leftOver));
    }

    void startState()
    {
        Wizard& w = *m_wizard;
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Quillomat"));
        QCOMPARE(w.form->objectName(), QStringLiteral("MainForm"));
        QCOMPARE(w.caption(), QStringLiteral("Quillomat - Untitled"));
        QCOMPARE(w.pages()->currentIndex(), 0);
        QVERIFY(!w.button("btnPrev")->isEnabled());
        QVERIFY(w.button("btnNext")->isEnabled());
        QVERIFY(w.find<QRadioButton>(QStringLiteral("CheckBox1"))->isChecked());
        // The whole record is compared with a newly built one. As init() has already shown every
        // page, this also proves that showing a page does not write to an answer.
        QVERIFY(w.form->record() == ProjectRecord());
        QVERIFY(w.form->session().untitled());

        const QFont font = w.form->font();
        // Either family is accepted, so the test does not depend on which of the two fonts the
        // form ends up with. The point size is the same for both.
        QVERIFY2(font.family() == QStringLiteral("Verdana") || font.family() == QStringLiteral("DejaVu Sans"),
                 qPrintable(font.family()));
        QCOMPARE(font.pointSizeF(), 8.0);
    }

    void sizeAndGeometry()
    {
        Wizard& w = *m_wizard;
        // The fixed 690 pixels belong to the central widget alone. The height of the menu bar
        // depends on the style and font, so it is read from the bar and added to the form's
        // height.
        QCOMPARE(w.form->centralWidget()->size(), QSize(728, 690));
        QCOMPARE(w.form->centralWidget()->y(), w.form->menuBar()->height());
        QCOMPARE(w.form->size(), QSize(728, 690 + w.form->menuBar()->height()));
        // It opens at its smallest size and can be enlarged.
        QCOMPARE(w.form->minimumSize(), w.form->size());
        // Since the minimum size equals the opening size, a larger maximum is what shows that the
        // window has not been fixed at one size.
        QVERIFY(w.form->maximumWidth() > w.form->width() && w.form->maximumHeight() > w.form->height());

        QCOMPARE(w.find<QLabel>(QStringLiteral("Banner"))->geometry(), QRect(0, 0, 728, 229));
        QCOMPARE(w.pages()->geometry(), QRect(8, 237, 713, 412));

        struct Button
        {
            const char* name;
            QString text;
            QRect geometry;
        };
        // The numbers fit together: the pages end at 237 + 412 = 649, the buttons start 4 pixels
        // lower at 653 and end at 686 of 690. Quit ends at 624 + 97 = 721, the same right edge as
        // the pages at 8 + 713.
        const Button buttons[] = {
            {"btnPrev", QStringLiteral("Go &Back"), QRect(8, 653, 121, 33)},
            {"btnNext", QStringLiteral("Proceed To &Next Step"), QRect(136, 653, 177, 33)},
            {"btnExit", QStringLiteral("&Quit"), QRect(624, 653, 97, 33)},
        };
        for (const Button& expected : buttons) {
            const QPushButton* button = w.button(expected.name);
            QVERIFY2(button, expected.name);
            QCOMPARE(button->text(), expected.text);
            // A button's own geometry is relative to its parent, so its corner is mapped to the
            // central widget before it is compared with coordinates in that widget.
            QCOMPARE(QRect(button->mapTo(w.form->centralWidget(), QPoint(0, 0)), button->size()), expected.geometry);
        }
    }

    // An enlarged window gives the pages its extra room: the lists share the extra height and
    // take the extra width; back at its first size, everything is as laid out.
    void listsGrowWithTheWindow()
    {
        Wizard& w = *m_wizard;
        // The sizes are noted before the window is enlarged, because the checks below compare the
        // growth against them and the last ones expect them back exactly.
        const QSize first = w.form->size();
        const QSize facts = w.list("Facts")->size();
        const QSize bonuses = w.list("Bonuses")->size();
        const QSize descriptions = w.list("BonusesDescriptions")->size();
        const QSize topic = w.line("Topic")->size();

        w.form->resize(first + QSize(200, 160));
        // The layout may need a few turns of the event loop to follow the resize, so this polls
        // until the pages have taken all the extra room, 913 by 572. The plain comparisons after
        // it rely on that having happened.
        QTRY_COMPARE(w.pages()->size(), QSize(713 + 200, 412 + 160));
        // The lists on a page share the 160 extra pixels, so the test asks for a gain of more than
        // 40 and does not fix the exact share.
        QVERIFY2(w.list("Facts")->height() > facts.height() + 40,
                 qPrintable(QString::number(w.list("Facts")->height())));
        QCOMPARE(w.list("Facts")->width(), facts.width() + 200);
        QVERIFY(w.list("Bonuses")->height() > bonuses.height() + 40);
        // The two lists stand side by side and divide the extra width. At first they are 313 + 273
        // = 586 pixels wide together; enlarged they must make 785, which is 199 of the 200 added
        // pixels.
        QCOMPARE(w.list("Bonuses")->width() + w.list("BonusesDescriptions")->width(),
                 bonuses.width() + descriptions.width() + 200 - 1);
        // A one-line field gains nothing from a larger window; its size must not change in either
        // direction.
        QCOMPARE(w.line("Topic")->size(), topic);
        // Every page's fields still fit on it.
        for (int index = 0; index < w.pages()->count(); ++index) {
            QWidget* page = w.pages()->widget(index);
            // A page that is not on show keeps its old layout, so each is brought to the front
            // before its lists are measured. The check inside polls, since the new layout may
            // arrive a little later.
            w.pages()->setCurrentIndex(index);
            for (const QPlainTextEdit* list : page->findChildren<QPlainTextEdit*>())
                QTRY_VERIFY2(page->rect().contains(QRect(list->mapTo(page, QPoint(0, 0)), list->size())),
                             qPrintable(list->objectName()));
        }

        w.form->resize(first);
        QTRY_COMPARE(w.pages()->size(), QSize(713, 412));
        QCOMPARE(w.list("Facts")->size(), facts);
        QCOMPARE(w.list("Bonuses")->size(), bonuses);
    }

    // Each menu's items have distinct access keys, and on every page the menus, the buttons
    // and the radio buttons in view do too; every button and radio button has one.
    void accessKeysAreDistinct()
    {
        Wizard& w = *m_wizard;
        // A doubled "&&" stands for a literal ampersand and is taken out before the search. "Save
        // Current Project &As..." gives 'A'. A text without a marker, or with one at its very end,
        // gives a null QChar. Upper case makes "&v" and "&V" count as the same key.
        const auto accessKey = [](const QString& text) {
            const QString shown = QString(text).replace(QStringLiteral("&&"), QString());
            const qsizetype at = shown.indexOf(QLatin1Char('&'));
            return at >= 0 && at + 1 < shown.size() ? shown.at(at + 1).toUpper() : QChar();
        };
        // findChildren searches the whole tree, so submenus are checked as well. The set is made
        // anew for each menu, because a letter has to be unique only within the menu that is open.
        for (const QMenu* menu : w.form->findChildren<QMenu*>()) {
            QSet<QChar> keys;
            for (const QAction* action : menu->actions()) {
                // The entries of the recent-projects menu are passed over, so the key rule covers
                // only the menus with fixed texts. Separators and entries without a text have no
                // key to check.
                if (action->isSeparator() || action->text().isEmpty() || menu->objectName() == "menuRecentProjects")
                    continue;
                const QChar key = accessKey(action->text());
                QVERIFY2(!key.isNull(), qPrintable(action->text()));
                QVERIFY2(!keys.contains(key), qPrintable(action->text()));
                keys.insert(key);
            }
        }
        // These keys work on whichever page is in front: P and H from the menu bar, then B, N and
        // Q from the three buttons. No button on a page may reuse one of them.
        QSet<QChar> always;
        for (const QAction* action : w.form->menuBar()->actions())
            always.insert(accessKey(action->text()));
        for (const char* name : {"btnPrev", "btnNext", "btnExit"}) {
            const QChar key = accessKey(w.button(name)->text());
            QVERIFY2(!key.isNull() && !always.contains(key), name);
            always.insert(key);
        }
        for (int page = 0; page < w.pages()->count(); ++page) {
            // Each page starts from a copy of the window-wide keys. Two pages are not in view
            // together, so they may use the same letter, but a page may not repeat one of its own
            // or of the window's.
            QSet<QChar> keys = always;
            for (const QAbstractButton* button : w.pages()->widget(page)->findChildren<QAbstractButton*>()) {
                // Tool buttons are passed over, so one that shows a picture and no caption does
                // not fail for want of a key.
                if (qobject_cast<const QToolButton*>(button))
                    continue;
                const QChar key = accessKey(button->text());
                QVERIFY2(!key.isNull() && !keys.contains(key), qPrintable(button->text()));
                keys.insert(key);
            }
        }
    }

    void menuBar()
    {
        Wizard& w = *m_wizard;
        const QMenuBar* bar = w.form->menuBar();
        // A native bar would leave the window on platforms that have one. The form's height in
        // sizeAndGeometry() counts on the bar being inside it.
        QVERIFY(!bar->isNativeMenuBar());
        QCOMPARE(actionTexts(bar->actions()), (QStringList{QStringLiteral("&Project"), QStringLiteral("&Help")}));

        const QMenu* project = w.find<QMenu>(QStringLiteral("menuProject"));
        const QMenu* help = w.find<QMenu>(QStringLiteral("menuHelp"));
        QVERIFY(project && help);
        QCOMPARE(actionTexts(project->actions()),
                 (QStringList{QStringLiteral("&New Project..."), QStringLiteral("-"), QStringLiteral("&Open Project"),
                              QStringLiteral("&Recent Projects"), QStringLiteral("-"),
                              QStringLiteral("&Save Current Project"), QStringLiteral("Save Current Project &As..."),
                              QStringLiteral("-"), QStringLiteral("&Prepare Letters"),
                              QStringLiteral("Pre&view a Letter..."), QStringLiteral("-"), QStringLiteral("E&xit")}));
        QCOMPARE(actionTexts(help->actions()),
                 (QStringList{QStringLiteral("&Contents"), QStringLiteral("&Visit Website"), QStringLiteral("-"),
                              QStringLiteral("&About Quillomat")}));
        // The project commands have the desktop's usual keys; nothing else has one.
        const QHash<QString, QKeySequence> keys{
            {QStringLiteral("actionNewProject"), QKeySequence(QStringLiteral("Ctrl+N"))},
            {QStringLiteral("actionOpenProject"), QKeySequence(QStringLiteral("Ctrl+O"))},
            {QStringLiteral("actionSaveProject"), QKeySequence(QStringLiteral("Ctrl+S"))},
            {QStringLiteral("actionSaveProjectAs"), QKeySequence(QStringLiteral("Ctrl+Shift+S"))},
            {QStringLiteral("actionExit"), QKeySequence(QStringLiteral("Ctrl+Q"))},
        };
        // QHash::value() gives an empty key sequence for a name that is not in the table. An
        // action with a shortcut that the table does not list therefore fails, just as one with a
        // missing or different shortcut does.
        for (const QMenu* menu : {project, help}) {
            for (const QAction* action : menu->actions())
                QCOMPARE(action->shortcut(), keys.value(action->objectName()));
        }
    }

    void shortcutsRunTheProjectCommands_data()
    {
        // The expected dialog kind is stored as an int, a type that Qt Test can hold in a column
        // and print without further registration.
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<int>("shown");
        QTest::addRow("Ctrl+N") << QKeySequence(QStringLiteral("Ctrl+N")) << int(ScriptedDialogs::Kind::Unsaved);
        QTest::addRow("Ctrl+O") << QKeySequence(QStringLiteral("Ctrl+O")) << int(ScriptedDialogs::Kind::Unsaved);
        // The project is still untitled, so Save has no file to write to and must ask for a name,
        // just as Save As does. New, Open and Quit would lose the typed answer and ask about that
        // first.
        QTest::addRow("Ctrl+S") << QKeySequence(QStringLiteral("Ctrl+S")) << int(ScriptedDialogs::Kind::SaveFile);
        QTest::addRow("Ctrl+Shift+S") << QKeySequence(QStringLiteral("Ctrl+Shift+S"))
                                      << int(ScriptedDialogs::Kind::SaveFile);
        QTest::addRow("Ctrl+Q") << QKeySequence(QStringLiteral("Ctrl+Q")) << int(ScriptedDialogs::Kind::Unsaved);
    }

    void shortcutsRunTheProjectCommands()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(int, shown);
        Wizard& w = *m_wizard;
        // An unsaved answer, so that New and Open have something to ask about.
        w.line("Topic")->setText(QStringLiteral("golf"));
        // Whatever setting up the test may have recorded is dropped, so that the count below
        // covers the shortcut alone.
        w.dialogs.shown.clear();
        w.form->activateWindow();
        // Shortcuts are matched for the active window. Without this wait the keys could arrive too
        // early and be ignored.
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        // The answer is queued before the keys are sent, because the dialog is asked for while the
        // key press is being handled. Cancel, or no file name, ends the command there, so one
        // dialog and no second is recorded.
        if (shown == int(ScriptedDialogs::Kind::Unsaved))
            w.dialogs.unsavedChoices << UnsavedChoice::Cancel;
        else
            w.dialogs.fileNames << std::nullopt;
        QTest::keySequence(w.form.get(), keys);
        QCOMPARE(w.dialogs.shown.size(), 1);
        QCOMPARE(int(w.dialogs.shown[0].kind), shown);
    }

    void aboutBox()
    {
        Wizard& w = *m_wizard;
        w.action("actionAbout")->trigger();
        QCOMPARE(w.dialogs.shown.size(), 1);
        QCOMPARE(w.dialogs.shown[0].caption, QStringLiteral("About Quillomat"));
        const QString text = w.dialogs.shown[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("Quillomat ") + QCoreApplication::applicationVersion()),
                 qPrintable(text));
        // With an empty version the prefix check above would pass on "Quillomat " alone, so the
        // version itself is checked too.
        QVERIFY(!QCoreApplication::applicationVersion().isEmpty());
        QVERIFY2(text.contains(QStringLiteral("MIT License")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("https://quillomat.example.com/")), qPrintable(text));
    }

    // After a page change the keyboard goes to the page's first field (the chosen kind on
    // Welcome); with the focus on the tab row it stays there for Ctrl+Tab.
    void focusGoesToThePagesFirstField()
    {
        Wizard& w = *m_wizard;
        w.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        QTest::mouseClick(w.button("btnNext"), Qt::LeftButton);
        // The focus may move after the click has been handled, so the check polls. QCOMPARE wants
        // both sides to have one type, hence the cast to QWidget*.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.line("Topic")));
        QTest::mouseClick(w.button("btnPrev"), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("CheckBox1"));
        w.pages()->setCurrentIndex(kFinishPage);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.button("Button1")));
        w.pages()->tabBar()->setFocus();
        // Ctrl+Tab on the last page wraps to page 0. The focus must still be on the tab row
        // afterwards, or a second Ctrl+Tab would start from a field.
        QTest::keyClick(w.pages()->tabBar(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w.pages()->currentIndex(), 0);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.pages()->tabBar()));
    }

    void proceedToFinishThenGoBack()
    {
        Wizard& w = *m_wizard;
        QPushButton* next = w.button("btnNext");
        QPushButton* prev = w.button("btnPrev");
        // Each round clicks first and checks afterwards, so the loop starts at page 1. Proceed is
        // enabled up to the page before Finish and goes dead on Finish itself, which is where the
        // loop ends.
        for (int page = 1; page <= kFinishPage; ++page) {
            QTest::mouseClick(next, Qt::LeftButton);
            QCOMPARE(w.pages()->currentIndex(), page);
            QVERIFY(prev->isEnabled());
            QCOMPARE(next->isEnabled(), page < kFinishPage);
        }
        QCOMPARE(w.pages()->tabText(w.pages()->currentIndex()), QStringLiteral("Finish"));
        // The way back begins one page below Finish. Go Back goes dead on reaching page 0, while
        // Proceed is usable again from the first step.
        for (int page = kFinishPage - 1; page >= 0; --page) {
            QTest::mouseClick(prev, Qt::LeftButton);
            QCOMPARE(w.pages()->currentIndex(), page);
            QCOMPARE(prev->isEnabled(), page > 0);
            QVERIFY(next->isEnabled());
        }
    }

    void tabClick_data()
    {
        // The rows jump over several pages and go both ways, because the button states have to
        // follow the page reached and not the number of steps taken.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addRow("Finish") << 0 << kFinishPage;
        QTest::addRow("Welcome from Finish") << kFinishPage << 0;
        QTest::addRow("Methods") << 0 << 4;
        QTest::addRow("Offer from Finish") << kFinishPage << kFinishPage - 1;
    }

    void tabClick()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        Wizard& w = *m_wizard;
        w.pages()->setCurrentIndex(from);
        QTabBar* tabs = w.pages()->tabBar();
        // The click lands in the middle of the tab's rectangle in the bar's own coordinates. This
        // works for any page because no tab is scrolled out of view, a rule that allTabsVisible()
        // checks.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(to).center());
        QCOMPARE(w.pages()->currentIndex(), to);
        QCOMPARE(w.button("btnPrev")->isEnabled(), to > 0);
        QCOMPARE(w.button("btnNext")->isEnabled(), to < kFinishPage);
    }

    void ctrlTab_data()
    {
        QTest::addColumn<int>("from");
        // A bare Qt::ControlModifier has the enum's type and not the flags type declared here, and
        // Qt Test insists on an exact match. That is why each row wraps its modifiers.
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("to");
        QTest::addRow("Ctrl+Tab on Finish wraps to Welcome")
            << kFinishPage << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
        QTest::addRow("Ctrl+Shift+Tab on Welcome wraps to Finish")
            << 0 << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << kFinishPage;
        QTest::addRow("Ctrl+Tab on Teachings") << 3 << Qt::KeyboardModifiers(Qt::ControlModifier) << 4;
        QTest::addRow("Ctrl+Shift+Tab on Finish")
            << kFinishPage << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << kFinishPage - 1;
    }

    void ctrlTab()
    {
        QFETCH(int, from);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, to);
        Wizard& w = *m_wizard;
        w.pages()->setCurrentIndex(from);
        // The key goes to the page control itself, wherever the focus is. The case with the focus
        // on the tab row is covered by focusGoesToThePagesFirstField().
        QTest::keyClick(w.pages(), Qt::Key_Tab, modifiers);
        QCOMPARE(w.pages()->currentIndex(), to);
        QCOMPARE(w.button("btnPrev")->isEnabled(), to > 0);
        QCOMPARE(w.button("btnNext")->isEnabled(), to < kFinishPage);
    }

    // The page before Finish asks for the offer: five one-line answers, each showing an example
    // while it is empty, and each typed answer goes into the record.
    void offerPageAsksForTheOffer()
    {
        Wizard& w = *m_wizard;
        QCOMPARE(w.pages()->tabText(kFinishPage - 1), QStringLiteral("Offer"));
        const char* const keys[] = {"price", "regular_price", "delivery", "offer_ends", "contact"};
        for (const char* key : keys) {
            QLineEdit* edit = w.line(key);
            QVERIFY2(edit, key);
            // The position is counted back from Finish, so the test keeps its meaning if pages are
            // added earlier in the wizard.
            QCOMPARE(pageOf(w.pages(), edit), kFinishPage - 1);
            QVERIFY(edit->placeholderText().startsWith(QStringLiteral("e.g. ")));
        }
        w.pages()->setCurrentIndex(kFinishPage - 1);
        w.line("price")->setText(QStringLiteral("$49"));
        // The price is kept as the text typed, currency sign included; it is not turned into a
        // number.
        QCOMPARE(w.form->record().text(Field::price), std::string("$49"));
    }

    void allTabsVisible()
    {
        Wizard& w = *m_wizard;
        const QTabBar* tabs = w.pages()->tabBar();
        QCOMPARE(tabs->count(), static_cast<int>(kPageCount));
        // Without scroll buttons or shortened captions, the bar has to be wide enough for all tabs
        // in full. The rectangle checks below prove that it is.
        QVERIFY(!tabs->usesScrollButtons());
        QCOMPARE(tabs->elideMode(), Qt::ElideNone);
        // The bar lies inside the page control, and every tab inside the bar.
        const QRect bar(tabs->mapTo(w.pages(), QPoint(0, 0)), tabs->size());
        QVERIFY2(w.pages()->rect().contains(bar), qPrintable(QStringLiteral("bar right edge %1").arg(bar.right())));
        for (int i = 0; i < tabs->count(); ++i) {
            // The captions are listed in page order, so the same index serves for the tab, the
            // page and the caption.
            QCOMPARE(tabs->tabText(i), qstr(pageCaptions()[static_cast<std::size_t>(i)]));
            const QRect tab = tabs->tabRect(i);
            QVERIFY2(tabs->rect().contains(tab), qPrintable(QStringLiteral("tab %1 at %2..%3 in a bar of %4")
                                                                .arg(i)
                                                                .arg(tab.left())
                                                                .arg(tab.right())
                                                                .arg(tabs->width())));
            QVERIFY(tabs->isTabVisible(i));
            // The tab has to be wider than its caption as drawn in the bar's font; equal widths
            // would leave no padding around the text.
            QVERIFY(tab.width() > tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)));
        }
        // QTabBar keeps its scroll buttons as hidden child tool buttons even when it does not use
        // them, so the test checks that they are not visible and does not expect them to be
        // absent.
        for (const QToolButton* scroll : tabs->findChildren<QToolButton*>())
            QVERIFY(!scroll->isVisible());
    }

    // Every field of the catalogue is on its page under its own name, with its kind's widget.
    void fieldsFollowTheCatalogue()
    {
        Wizard& w = *m_wizard;
        for (const FieldInfo& info : catalogue()) {
            const QString name = qstr(info.name);
            // The catalogue's name is also the widget's object name. That link lets one loop check
            // every field, and a field added to the catalogue without a widget fails here.
            QWidget* widget = w.find<QWidget>(name);
            QVERIFY2(widget, qPrintable(name));
            QCOMPARE(pageOf(w.pages(), widget), info.page);
            switch (info.kind) {
            case FieldKind::Flag:
                QVERIFY(qobject_cast<QRadioButton*>(widget));
                // The button's text carries an access-key marker that the catalogue's question
                // lacks, so the marker is removed before comparing.
                QCOMPARE(static_cast<QRadioButton*>(widget)->text().remove(QLatin1Char('&')), qstr(info.question));
                QCOMPARE(widget->cursor().shape(), Qt::PointingHandCursor);
                break;
            case FieldKind::Folder: {
                // The field and its browse button make one row of 553 pixels.
                QVERIFY(qobject_cast<QLineEdit*>(widget));
                const QWidget* browse = w.find<QWidget>(QStringLiteral("OutputDirectoryBrowseButton"));
                QVERIFY(browse);
                // QRect::right() is x + width - 1, so 1 is added to get the true span from the
                // field's left edge to the button's right edge.
                QCOMPARE(browse->geometry().right() - widget->x() + 1, 553);
                QVERIFY(browse->x() > widget->geometry().right());
                break;
            }
            case FieldKind::Line: {
                QVERIFY2(qobject_cast<QLineEdit*>(widget), qPrintable(name));
                // These three fields have short labels to their left. They are 602 - 514 = 88
                // pixels narrower to make room for them, and they still end at the usual right
                // edge.
                const bool shared =
                    info.field == Field::Question1 || info.field == Field::Question2 || info.field == Field::Question3;
                QCOMPARE(widget->width(), shared ? 514 : 602);
                break;
            }
            case FieldKind::List: {
                auto* edit = qobject_cast<QPlainTextEdit*>(widget);
                QVERIFY2(edit, qPrintable(name));
                QCOMPARE(edit->lineWrapMode(), QPlainTextEdit::NoWrap);
                QCOMPARE(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
                QCOMPARE(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                // Lists on page 9 are 8 pixels lower than elsewhere, as that page also holds the
                // shared question and its three fields.
                QCOMPARE(edit->height(), info.page == 9 ? 41 : 49);
                // A list normally takes the full 602 pixels. The two bonus lists share one row:
                // 313 + 273 = 586, which leaves a gap of 16 between them.
                int width = 602;
                if (info.field == Field::Bonuses)
                    width = 313;
                else if (info.field == Field::BonusesDescriptions)
                    width = 273;
                QCOMPARE(edit->width(), width);
                break;
            }
            }
            // A radio button shows its question as its own text, so only the other kinds have a
            // separate label to look for.
            if (info.kind != FieldKind::Flag) {
                // Its question stands on the same page, above it (or, for the short labels, to its left).
                const QWidget* page = w.pages()->widget(info.page);
                const QLabel* question = nullptr;
                for (const QLabel* label : page->findChildren<QLabel*>()) {
                    if (label->text() == qstr(info.question))
                        question = label;
                }
                QVERIFY2(question, qPrintable(qstr(info.question)));
                // The buddy link ties the label to its field for Qt, for example for access keys
                // and screen readers. A label that merely stands in the right place would not
                // pass.
                QCOMPARE(question->buddy(), widget);
                const QPoint at = widget->mapTo(page, QPoint(0, 0));
                // A label that ends above the field must start at the same left edge. Any other
                // label counts as a side label and has to end before the field begins, so the two
                // cannot overlap.
                if (question->geometry().bottom() < at.y())
                    QVERIFY(question->x() == at.x());
                else
                    QVERIFY(question->geometry().right() < at.x());
            }
        }
    }

    void specialLayouts()
    {
        Wizard& w = *m_wizard;
        // Page 4: the two lists side by side, the hint in 7 pt beside the left one's question.
        const QPlainTextEdit* bonuses = w.list("Bonuses");
        const QPlainTextEdit* descriptions = w.list("BonusesDescriptions");
        QCOMPARE(bonuses->y(), descriptions->y());
        QVERIFY(bonuses->geometry().right() < descriptions->x());
        // The right-hand list ends where a single full-width list would: 313 + 16 + 273 = 602,
        // less 1 because right() is the last pixel inside.
        QCOMPARE(descriptions->geometry().right(), bonuses->x() + 602 - 1);
        const QLabel* hint = w.find<QLabel>(QStringLiteral("BonusesHint"));
        QCOMPARE(hint->text(), QStringLiteral("(one per line)"));
        QCOMPARE(hint->font().pointSizeF(), 7.0);
        const QLabel* question = nullptr;
        for (const QLabel* label : bonuses->parentWidget()->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("What other bonuses are you offering?"))
                question = label;
        }
        QVERIFY(question);
        QVERIFY(hint->x() > question->geometry().right());
        // Two vertical spans overlap when each one starts no lower than the other ends. This
        // accepts the hint beside the question without requiring equal tops, which the smaller
        // font would upset.
        QVERIFY(hint->geometry().bottom() >= question->y() && hint->y() <= question->geometry().bottom());
        QVERIFY(hint->geometry().right() < descriptions->x());

        // Page 9: the shared question once, above the three short-labelled fields.
        const QWidget* benefits = w.pages()->widget(9);
        // The question belongs to three catalogue fields, so a page built field by field could
        // show it three times. The count proves that it appears once.
        int shared = 0;
        for (const QLabel* label : benefits->findChildren<QLabel*>()) {
            if (label->text() == qstr(kSharedQuestion)) {
                ++shared;
                QVERIFY(label->geometry().bottom() < w.line("Question1")->y());
            }
        }
        QCOMPARE(shared, 1);
        QCOMPARE(w.line("Question1")->geometry().right(), w.line("Question1")->x() + 514 - 1);
        // The short fields begin 88 pixels to the right of the lists. Together with their width of
        // 514, both kinds end on one line, since 88 + 514 = 602.
        QCOMPARE(w.line("Question1")->x(), w.list("Discoveries")->x() + 602 - 514);

        // Page 0 and the Finish page: headings, texts and the produce button.
        struct Heading
        {
            int page;
            QString text;
            qreal points;
        };
        // Each heading is looked for by its text on its own page, so one that landed on another
        // page is reported as not found.
        for (const Heading& expected :
             {Heading{0, QStringLiteral("Welcome to Quillomat"), 12}, Heading{0, QStringLiteral("Output Location"), 10},
              Heading{kFinishPage, QStringLiteral("You have finished the wizard!"), 12}}) {
            const QLabel* found = nullptr;
            for (const QLabel* label : w.pages()->widget(expected.page)->findChildren<QLabel*>()) {
                if (label->text() == expected.text)
                    found = label;
            }
            QVERIFY2(found, qPrintable(expected.text));
            QVERIFY(found->font().bold());
            QCOMPARE(found->font().pointSizeF(), expected.points);
        }
        const QPushButton* produce = w.button("Button1");
        QCOMPARE(produce->text(), QStringLiteral("Produce &Sales Letters!"));
        QCOMPARE(produce->size(), QSize(205, 49));
        QCOMPARE(produce->font().pointSizeF(), 12.0);
        QCOMPARE(pageOf(w.pages(), produce), kFinishPage);
    }

    // Long questions wrap inside the page; no label or field is cut off or leaves its page.
    void nothingCutOff()
    {
        Wizard& w = *m_wizard;
        for (int index = 0; index < w.pages()->count(); ++index) {
            w.pages()->setCurrentIndex(index);
            QWidget* page = w.pages()->widget(index);
            // The page has only just been brought to the front, so its pending layout is carried
            // out before any child is measured.
            QApplication::processEvents();
            const QLabel* picture = page->findChild<QLabel*>(QStringLiteral("pagePicture"));
            QVERIFY(picture);
            QCOMPARE(picture->geometry(), QRect(8, 24, 75, 75));
            for (const QWidget* child : page->findChildren<QWidget*>()) {
                // Only the page's direct children have geometry in the page's coordinates. The
                // inner parts of a list, such as its scroll bars, are measured against another
                // parent and would give meaningless results here.
                if (!child->isVisible() || child->parentWidget() != page)
                    continue;
                // The message names the page, the widget and its rectangle, since a bare failure
                // within two nested loops would not tell which widget was meant.
                const QString what =
                    QStringLiteral("page %1, %2 \"%3\" at %4,%5 %6x%7")
                        .arg(index)
                        .arg(QString::fromLatin1(child->metaObject()->className()),
                             qobject_cast<const QLabel*>(child) ? static_cast<const QLabel*>(child)->text()
                                                                : child->objectName())
                        .arg(child->x())
                        .arg(child->y())
                        .arg(child->width())
                        .arg(child->height());
                QVERIFY2(page->rect().contains(child->geometry()), qPrintable(what));
                // The picture fills the strip from 8 to 82 (8 + 75 - 1), and nothing else on the
                // page may reach into it.
                if (child != picture)
                    QVERIFY2(child->x() >= picture->geometry().right(), qPrintable(what));
                if (const auto* label = qobject_cast<const QLabel*>(child); label && !label->pixmap().isNull())
                    continue;
                // The height a wrapped label needs depends on its width, so it is asked for the
                // width it really has. Lists are exempt from the minimum size because they scroll.
                // All other widgets must reach their minimum size hint.
                if (const auto* label = qobject_cast<const QLabel*>(child); label && label->wordWrap()) {
                    QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(what));
                } else if (!qobject_cast<const QPlainTextEdit*>(child)) {
                    QVERIFY2(child->width() >= child->minimumSizeHint().width(), qPrintable(what));
                    QVERIFY2(child->height() >= child->minimumSizeHint().height(), qPrintable(what));
                }
                // A label that does not wrap must be as wide as its whole text, which is a
                // stricter test than the minimum size hint above.
                if (const auto* label = qobject_cast<const QLabel*>(child); label && !label->wordWrap())
                    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(what));
            }
        }
    }

    void tabOrder_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("expected");
        // The expected order is built from the catalogue, in its own order, so a field added there
        // is expected in the Tab sequence without a change here.
        for (int page = 1; page <= 9; ++page) {
            QStringList names;
            for (const FieldInfo& info : catalogue()) {
                if (info.page == page)
                    names << qstr(info.name);
            }
            names << QStringLiteral("btnExit") << QStringLiteral("btnPrev") << QStringLiteral("btnNext");
            // The caption becomes a std::string to supply the terminated C string that %s needs.
            // Passing it as an argument keeps a percent sign in a caption from being read as a
            // format.
            QTest::addRow("%s", std::string(pageCaptions()[static_cast<std::size_t>(page)]).c_str()) << page << names;
        }
        // The radio buttons are one stop: Tab enters at the chosen one. Go Back is disabled on page 0
        // and Proceed on the Finish page, so Tab skips them.
        QTest::addRow("Welcome") << 0
                                 << QStringList{QStringLiteral("CheckBox1"), QStringLiteral("OutputDirectory"),
                                                QStringLiteral("OutputDirectoryBrowseButton"),
                                                QStringLiteral("btnExit"), QStringLiteral("btnNext")};
        QTest::addRow("Finish") << kFinishPage
                                << QStringList{QStringLiteral("Button1"), QStringLiteral("previewButton"),
                                               QStringLiteral("btnExit"), QStringLiteral("btnPrev")};
    }

    // Tab from the page control runs through the page's fields in record order, then Quit, Go Back, Proceed.
    void tabOrder()
    {
        QFETCH(int, page);
        QFETCH(QStringList, expected);
        Wizard& w = *m_wizard;
        w.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
        w.pages()->setCurrentIndex(page);
        // The focus starts on the tab row, so the first Tab press enters the page and the round
        // can be seen to end where it began.
        w.pages()->tabBar()->setFocus();
        QTRY_VERIFY(w.pages()->tabBar()->hasFocus());

        QStringList order;
        // One press more than there are names closes the circle. Finish, for example, expects four
        // names: the fifth press must lead back to the tab row. That last name is left out of the
        // list comparison and checked separately below.
        for (int i = 0; i < expected.size() + 1; ++i) {
            // Each press goes to whichever widget has the focus now, as a real keyboard would send
            // it, so one wrong stop shows up in the order that follows.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order.mid(0, expected.size()), expected);
        QCOMPARE(QApplication::focusWidget(), w.pages()->tabBar());
    }

    void fieldsEditTheRecord()
    {
        Wizard& w = *m_wizard;
        w.pages()->setCurrentIndex(1);
        QTest::keyClicks(w.line("Topic"), QStringLiteral("golf"));
        QCOMPARE(w.form->record().text(Field::Topic), std::string("golf"));

        w.pages()->setCurrentIndex(4);
        QPlainTextEdit* bonuses = w.list("Bonuses");
        bonuses->setFocus();
        QTest::keyClicks(bonuses, QStringLiteral("Putting guide"));
        QTest::keyClick(bonuses, Qt::Key_Return);
        QTest::keyClicks(bonuses, QStringLiteral("Swing video"));
        QTest::keyClick(bonuses, Qt::Key_Return);
        // The record ends lines with "\r\n", whatever the widget uses. The final Return leaves an
        // empty last line, which stays in the text but is not counted: two items, not three.
        QCOMPARE(w.form->record().text(Field::Bonuses), std::string("Putting guide\r\nSwing video\r\n"));
        QCOMPARE(w.form->record().itemCount(Field::Bonuses), std::size_t(2));

        // Text is held as 8-bit bytes in the system's encoding; a non-breaking space stays one.
        w.line("Product")->setText(QStringLiteral("Caf\u00e9"));
        // The expected bytes come from toLocal8Bit() and are not written out, because they differ
        // with the system's encoding.
        QCOMPARE(w.form->record().text(Field::Product), QStringLiteral("Caf\u00e9").toLocal8Bit().toStdString());
        w.list("Facts")->setPlainText(QStringLiteral("a\u00a0b\nc"));
        // QPlainTextEdit::toPlainText() turns non-breaking spaces into ordinary ones, so the
        // record's text has to be obtained in a way that preserves them. The line break again
        // becomes "\r\n".
        QCOMPARE(w.form->record().text(Field::Facts),
                 (QStringLiteral("a\u00a0b").toLocal8Bit() + "\r\nc").toStdString());

        // No length limit: a long answer is kept whole, in the field and in the record.
        const QString longAnswer(40000, QLatin1Char('x'));
        // QLineEdit cuts text at 32767 characters unless told otherwise. With 40000, the test
        // passes only if that default limit has been raised.
        w.line("Product")->setText(longAnswer);
        QCOMPARE(w.line("Product")->text(), longAnswer);
        QCOMPARE(w.form->record().text(Field::Product).size(), std::size_t(40000));

        w.pages()->setCurrentIndex(0);
        // Choosing one kind has to clear the old one in the record as well as on the screen, so
        // both the flags and the button are checked.
        QTest::mouseClick(w.find<QRadioButton>(QStringLiteral("CheckBox3")), Qt::LeftButton);
        QVERIFY(w.form->record().flag(Field::CheckBox3));
        QVERIFY(!w.form->record().flag(Field::CheckBox1));
        QVERIFY(!w.find<QRadioButton>(QStringLiteral("CheckBox1"))->isChecked());
    }

    void quitQuestion_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("yes");
        // Three ways of leaving times two answers make six rows, since all the ways must lead to
        // the same question.
        for (const char* way : {"Quit button", "Exit menu item", "close box"}) {
            QTest::addRow("%s, Yes", way) << QString::fromLatin1(way) << true;
            QTest::addRow("%s, No", way) << QString::fromLatin1(way) << false;
        }
    }

    void quitQuestion()
    {
        QFETCH(QString, way);
        QFETCH(bool, yes);
        Wizard& w = *m_wizard;
        w.pages()->setCurrentIndex(1);
        // The answer is queued first because the question is asked during the click, trigger or
        // close below. Nothing has been typed here, so the plain yes-or-no question appears; with
        // an unsaved answer, Ctrl+Q shows the unsaved-changes box instead.
        w.dialogs.answers << yes;

        if (way == QStringLiteral("Quit button")) {
            QTest::mouseClick(w.button("btnExit"), Qt::LeftButton);
        } else if (way == QStringLiteral("Exit menu item")) {
            w.action("actionExit")->trigger();
        } else {
            // What the window system delivers for the close box and the system menu's Close.
            w.form->windowHandle()->close();
        }

        const auto questions = w.dialogs.shownOf(ScriptedDialogs::Kind::Question);
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions[0].caption, QStringLiteral("Quit"));
        QCOMPARE(questions[0].text, QStringLiteral("Are you sure you want to exit the program? Changes to the current "
                                                   "sales letter will not be saved!"));
        // After No, the window must still be there and on the same page, so asking has had no side
        // effect.
        QCOMPARE(w.form->isVisible(), !yes);
        if (!yes)
            QCOMPARE(w.pages()->currentIndex(), 1);
    }

    void folderPicker_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("chooses");
        QTest::addColumn<QString>("picked");   // relative to a temporary folder unless absolute
        QTest::addColumn<QString>("expected"); // likewise; "typed" for the typed text
        QTest::addRow("a chosen folder replaces typed text") << "my letters" << true << "out"
                                                             << "out";
        QTest::addRow("a trailing separator is dropped") << "" << true << "out/"
                                                         << "out";
        // Dropping the separator from "/" would leave an empty path, so a root is the exception to
        // the row above.
        QTest::addRow("a root keeps its separator") << "x" << true << "/"
                                                    << "/";
        QTest::addRow("Cancel keeps typed text") << "my letters" << false << ""
                                                 << "typed";
    }

    void folderPicker()
    {
        QFETCH(QString, typed);
        QFETCH(bool, chooses);
        QFETCH(QString, picked);
        QFETCH(QString, expected);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // The folder "out" is created so that the picked path really exists, as it would in a real
        // folder picker.
        QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("out")));
        // A path with a leading slash is left alone; any other is put below the temporary folder,
        // so "out/" becomes the temporary path followed by "/out/".
        const auto inTemp = [&](const QString& path) {
            return path.startsWith(QLatin1Char('/')) ? path : temp.path() + QLatin1Char('/') + path;
        };

        Wizard& w = *m_wizard;
        QLineEdit* field = w.line("OutputDirectory");
        QTest::keyClicks(field, typed);
        // An empty optional stands for Cancel. It differs from an empty path, and the field must
        // be left as it was.
        w.dialogs.folders << (chooses ? std::optional(inTemp(picked)) : std::nullopt);
        QAction* browse = w.find<QAction>(QStringLiteral("OutputDirectoryBrowse"));
        QVERIFY(browse);
        QVERIFY(!browse->icon().isNull());
        browse->trigger();

        const auto pickers = w.dialogs.shownOf(ScriptedDialogs::Kind::Folder);
        QCOMPARE(pickers.size(), 1);
        // The picker receives the text already in the field, even when, like "my letters", it is
        // no full path.
        QCOMPARE(pickers[0].text, typed);
        // The field shows the platform's own separators, so the expected path is converted too.
        // After Cancel the typed text is expected exactly as it was.
        const QString shown = expected == QStringLiteral("typed") ? typed : QDir::toNativeSeparators(inTemp(expected));
        QCOMPARE(field->text(), shown);
        QCOMPARE(w.form->record().text(Field::OutputDirectory), shown.toLocal8Bit().toStdString());
    }

    void helpItemsOpenTheProductAddress_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("browserStarts");
        // Qt Test stores a plain string literal as a QString, which is why these match the column
        // declared above.
        QTest::addRow("Contents") << "actionContents" << true;
        QTest::addRow("Visit Website") << "actionVisitWebsite" << true;
        QTest::addRow("Contents, no browser") << "actionContents" << false;
        QTest::addRow("Visit Website, no browser") << "actionVisitWebsite" << false;
    }

    // When no browser can be started, a message says so and shows the address.
    void helpItemsOpenTheProductAddress()
    {
        QFETCH(QString, item);
        QFETCH(bool, browserStarts);
        Wizard& w = *m_wizard;
        w.dialogs.desktopOpensUrls = browserStarts;
        w.find<QAction>(item)->trigger();
        // The attempt is recorded whether or not a browser starts, so both outcomes can be checked
        // for the right address and for a single try.
        QCOMPARE(w.dialogs.openedUrls, QList<QUrl>{QUrl(QStringLiteral("https://quillomat.example.com/"))});
        if (browserStarts) {
            QVERIFY(w.dialogs.shown.isEmpty());
        } else {
            QCOMPARE(w.dialogs.shown.size(), 1);
            QCOMPARE(int(w.dialogs.shown[0].kind), int(ScriptedDialogs::Kind::Message));
            QCOMPARE(w.dialogs.shown[0].text,
                     QStringLiteral("No web browser could be started. The address is\nhttps://quillomat.example.com/"));
        }
    }

    void pictures()
    {
        Wizard& w = *m_wizard;
        const QImage banner = w.find<QLabel>(QStringLiteral("Banner"))->pixmap().toImage();
        QVERIFY(!banner.isNull());
        // On a high-density screen the image has more pixels than its size on the page. At a ratio
        // of 2, 1456 by 458 pixels count as 728 by 229.
        QCOMPARE(banner.size() / banner.devicePixelRatio(), QSize(728, 229));
        // Three sample points are compared. The check fails only when all three have one colour,
        // as they would on a blank banner.
        QVERIFY(banner.pixel(10, 10) != banner.pixel(100, 100) || banner.pixel(10, 10) != banner.pixel(600, 140));

        QList<QImage> pagePictures;
        for (int i = 0; i < w.pages()->count(); ++i) {
            const QImage image =
                w.pages()->widget(i)->findChild<QLabel*>(QStringLiteral("pagePicture"))->pixmap().toImage();
            QVERIFY(!image.isNull());
            QCOMPARE(image.size() / image.devicePixelRatio(), QSize(75, 75));
            // Drawn: the corner is transparent and the middle is not.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QVERIFY(qAlpha(image.pixel(image.width() / 2, image.height() / 2)) > 0);
            // QImage compares contents, and the list holds the pictures of all earlier pages, so
            // each pair of pages is compared once.
            QVERIFY2(!pagePictures.contains(image), qPrintable(QStringLiteral("page %1 repeats a picture").arg(i)));
            pagePictures << image;
        }

        const QPushButton* next = w.button("btnNext");
        QVERIFY(!next->icon().isNull());
        // The reversed direction puts the icon to the right of the caption.
        QCOMPARE(next->layoutDirection(), Qt::RightToLeft);
        QVERIFY(!picture(QStringLiteral("progress"), kPagePictureSize).isNull());
        // The expected warning must be announced before the call that causes it. Qt Test also
        // fails the test if the warning does not come, so this checks the message as well as the
        // null picture.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no such picture")));
        QVERIFY(picture(QStringLiteral("no such picture"), kPagePictureSize).isNull());
    }

    // The boxes and file dialogs the real Dialogs show, looked at before they would be run.
    void realBoxes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("escape");
        QTest::addRow("question") << int(BoxKind::Question) << int(QMessageBox::Question)
                                  << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes)
                                  << int(QMessageBox::No);
        // Unlike a question, a confirmation has No as its default, so pressing Enter by reflex
        // changes nothing.
        QTest::addRow("confirm") << int(BoxKind::Confirm) << int(QMessageBox::Warning)
                                 << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No)
                                 << int(QMessageBox::No);
        // Enter saves and Escape cancels. Discard, the one answer that loses work, has to be
        // chosen on purpose.
        QTest::addRow("unsaved changes") << int(BoxKind::UnsavedChanges) << int(QMessageBox::Warning)
                                         << int(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)
                                         << int(QMessageBox::Save) << int(QMessageBox::Cancel);
        QTest::addRow("message") << int(BoxKind::Message) << int(QMessageBox::NoIcon) << int(QMessageBox::Ok)
                                 << int(QMessageBox::Ok) << int(QMessageBox::Ok);
        QTest::addRow("warning") << int(BoxKind::Warning) << int(QMessageBox::Warning) << int(QMessageBox::Ok)
                                 << int(QMessageBox::Ok) << int(QMessageBox::Ok);
        QTest::addRow("error") << int(BoxKind::Error) << int(QMessageBox::Critical) << int(QMessageBox::Ok)
                               << int(QMessageBox::Ok) << int(QMessageBox::Ok);
    }

    void realBoxes()
    {
        QFETCH(int, kind);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, escape);
        const auto box = makeBox(static_cast<BoxKind>(kind), m_wizard->form.get(), QStringLiteral("Warning"),
                                 QStringLiteral("first <b>line</b> \rsecond line"));
        QCOMPARE(box->windowTitle(), QStringLiteral("Warning"));
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(int(box->standardButtons()), buttons);
        // defaultButton() returns a pointer, and standardButton() turns it back into the enum
        // value that the row holds.
        QCOMPARE(int(box->standardButton(box->defaultButton())), defaultButton);
        // As plain text, the tags in the message appear as typed and are not treated as markup. A
        // file name containing such characters is therefore shown unchanged. The carriage return
        // becomes an ordinary line break.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), QStringLiteral("first <b>line</b> \nsecond line"));
        // Paths in a box can be copied, and Escape closes every box with its most harmless answer.
        QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(int(box->standardButton(escapedWith(*box))), escape);
    }

    void realBoxesWithTheirOwnButtons()
    {
        const auto replace = makeReplaceLettersBox(m_wizard->form.get(), QStringLiteral("Quillomat"),
                                                   QStringLiteral("Replace the 100 letters in /tmp/x?"));
        QCOMPARE(int(replace->icon()), int(QMessageBox::Warning));
        // The order of buttons() is not relied on, so name and caption are joined and sorted. The
        // names sort as cancelButton, chooseFolderButton, replaceButton, which is why indexes 1
        // and 2 are compared.
        QStringList captions;
        for (const QAbstractButton* button : replace->buttons())
            captions << button->objectName() + QLatin1Char('=') + button->text();
        captions.sort();
        QCOMPARE(captions.size(), 3);
        QVERIFY2(captions[1] == QStringLiteral("chooseFolderButton=C&hoose Another Folder...") &&
                     captions[2] == QStringLiteral("replaceButton=&Replace"),
                 qPrintable(captions.join(QLatin1Char(' '))));
        // Enter and Escape both lead to Cancel, so letters are replaced only when that button is
        // chosen deliberately.
        QCOMPARE(replace->defaultButton()->objectName(), QStringLiteral("cancelButton"));
        QCOMPARE(escapedWith(*replace)->objectName(), QStringLiteral("cancelButton"));

        const auto action = makeActionBox(m_wizard->form.get(), QStringLiteral("Quillomat"), QStringLiteral("Done."),
                                          QStringLiteral("Open Folder"));
        QCOMPARE(action->buttons().size(), 2);
        // The second button is the offered action. Escape must answer with OK, so closing the box
        // does not start the action.
        QCOMPARE(int(action->standardButton(escapedWith(*action))), int(QMessageBox::Ok));
    }

    void realFileDialogs()
    {
        const QString filter = QStringLiteral("Projects (*.prj)");
        const auto open = makeOpenDialog(nullptr, QStringLiteral("Open Project"), filter, QString());
        QCOMPARE(open->windowTitle(), QStringLiteral("Open Project"));
        QCOMPARE(open->fileMode(), QFileDialog::ExistingFile);
        QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(open->nameFilters(), QStringList{filter});

        QTemporaryDir temp;
        const QString initial = temp.path() + QStringLiteral("/golf");
        const auto save = makeSaveDialog(nullptr, QStringLiteral("Save Project"), filter, initial);
        QCOMPARE(save->windowTitle(), QStringLiteral("Save Project"));
        QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(save->fileMode(), QFileDialog::AnyFile);
        // Qt's dialog asks no overwrite question of its own, so a name that already exists comes
        // back without one.
        QVERIFY(save->testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(save->defaultSuffix().isEmpty());
        QCOMPARE(save->nameFilters(), QStringList{filter});
        // The starting folder is taken from the initial path, although the file "golf" itself does
        // not exist.
        QCOMPARE(save->directory().absolutePath(), QDir(temp.path()).absolutePath());
    }

    // A name in a folder that does not exist is not taken: a warning, then the dialog again.
    void saveDialogWantsAnExistingFolder()
    {
        QTemporaryDir temp;
        const QString missing = temp.path() + QStringLiteral("/no such folder/golf.prj");
        QStringList seen;
        // saveFileName() blocks in the dialog's own event loop. The timer keeps firing inside that
        // loop and plays the user, acting on whichever modal window is on top.
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                seen << QStringLiteral("dialog");
                // The entry has just been added, so a count of 1 means the first dialog. The
                // expected run is dialog, warning, dialog, and the second dialog is cancelled, or
                // the loop would go on for ever.
                if (seen.count(QStringLiteral("dialog")) == 1) {
                    // As a user types it into the name field.
                    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    // Inside the lambda, QVERIFY leaves only the lambda. The next tick then counts
                    // a second dialog and rejects it, so a missing name field fails the test and
                    // does not hang it.
                    QVERIFY(name);
                    name->setText(missing);
                    // QFileDialog::accept() is protected, but it can be called through the public
                    // QDialog function. As that is virtual, the file dialog's own checks still
                    // run.
                    static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept checks the name
                } else {
                    dialog->reject();
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                seen << QStringLiteral("warning: ") + box->text();
                box->accept();
            }
        });
        driver.start(20);
        SystemDialogs dialogs;
        const auto chosen = dialogs.saveFileName(nullptr, QStringLiteral("Save Project"),
                                                 QStringLiteral("Projects (*.prj)"), QString());
        driver.stop();
        QVERIFY(!chosen);
        // The length is checked before the entries are read by index, and the joined list shows
        // what really happened if it differs.
        QVERIFY2(seen.size() == 3, qPrintable(seen.join(QStringLiteral(" | "))));
        QCOMPARE(seen[0], QStringLiteral("dialog"));
        // Qt's own dialog may resolve the typed name against another folder; the warning
        // names whichever missing folder it chose.
        QVERIFY2(seen[1].startsWith(QStringLiteral("warning: The folder \"")) &&
                     seen[1].endsWith(QStringLiteral("no such folder\" does not exist.")),
                 qPrintable(seen[1]));
        QCOMPARE(seen[2], QStringLiteral("dialog"));
    }

    void errorBox_data()
    {
        QTest::addColumn<QString>("thrown"); // a file error's path, or another exception's text
        QTest::addColumn<int>("role");       // the file error's role, or -1 for another exception
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("shown");
        QTest::addRow("missing template") << "/x/Template7.html" << int(FileError::Role::Template) << ENOENT
                                          << "Cannot open file \"/x/Template7.html\". No such file or directory.";
        // The error number is filled in from EISDIR, since its value depends on the platform. This
        // error is shown with its number, whereas the missing file above gets its plain text
        // alone.
        QTest::addRow("project that is a folder")
            << "/x/p.prj" << int(FileError::Role::Project) << EISDIR
            << QStringLiteral("Cannot open file \"/x/p.prj\". I/O error %1: Is a directory.").arg(EISDIR);
        // The next four rows fix how a message ends. A letter or digit gets a full stop, while a
        // message that already ends in a full stop or a blank is shown as it is.
        QTest::addRow("ends in a digit") << "I/O error 32" << -1 << 0 << "I/O error 32.";
        QTest::addRow("ends in a full stop") << "Done." << -1 << 0 << "Done.";
        QTest::addRow("ends in a blank") << "Stream write error " << -1 << 0 << "Stream write error ";
        QTest::addRow("other exception") << "bad allocation" << -1 << 0 << "bad allocation.";
    }

    // Every command runs through one wrapper; what ends a command is shown once, in the error box.
    void errorBox()
    {
        QFETCH(QString, thrown);
        QFETCH(int, role);
        QFETCH(int, error);
        QFETCH(QString, shown);
        Wizard& w = *m_wizard;
        // The role decides what is thrown: 0 or more gives a FileError with the row's path and
        // error number, -1 a plain exception with the text. Neither may escape from runGuarded(),
        // which reports the failure by returning false.
        const bool ran = runGuarded(w.dialogs, w.form.get(), [&] {
            if (role >= 0)
                throw FileError(FileError::Kind::CannotOpen, fspath(thrown), {error, std::generic_category()},
                                static_cast<FileError::Role>(role));
            throw std::runtime_error(thrown.toStdString());
        });
        QVERIFY(!ran);
        QCOMPARE(w.dialogs.shown.size(), 1);
        QCOMPARE(int(w.dialogs.shown[0].kind), int(ScriptedDialogs::Kind::Error));
        QCOMPARE(w.dialogs.shown[0].caption, QStringLiteral("Quillomat"));
        QCOMPARE(w.dialogs.shown[0].text, shown);

        // A command that ends normally returns true and shows nothing, so the count stays at the
        // one box from before.
        QVERIFY(runGuarded(w.dialogs, w.form.get(), [] {}));
        QCOMPARE(w.dialogs.shown.size(), 1);
    }
};

// The class is declared in a source file, so the code that moc generates for it is included at the
// end, after the full definition it depends on.
QUILLOMAT_UI_TEST(WindowTest);
#include "WindowTest.moc"
