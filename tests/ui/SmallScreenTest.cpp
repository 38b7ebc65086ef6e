// The window on a screen smaller than itself: a 1280 x 800 screen at 150 % scaling leaves
// a work area of 853 x 533 device-independent pixels, less than the window's natural
// height. The window must still fit, with its title bar, menu and buttons inside.

#include "UiTestSupport.h"

#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace quillomat;
using namespace quillomat::test;

class SmallScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setUpTestApplication();
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        QCOMPARE(screen->devicePixelRatio(), 1.5);
        QCOMPARE(screen->availableGeometry().size(), QSize(853, 533));
    }

    void everyButtonIsOnTheScreen()
    {
        Wizard w;
        w.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

        QVERIFY2(available.contains(w.form->frameGeometry()), qPrintable(QStringLiteral("window %1,%2 %3x%4")
                                                                             .arg(w.form->frameGeometry().x())
                                                                             .arg(w.form->frameGeometry().y())
                                                                             .arg(w.form->frameGeometry().width())
                                                                             .arg(w.form->frameGeometry().height())));
        const QRect menu(w.form->menuBar()->mapToGlobal(QPoint(0, 0)), w.form->menuBar()->size());
        QVERIFY(available.contains(menu));
        for (const char* name : {"btnPrev", "btnNext", "btnExit"}) {
            const QPushButton* button = w.button(name);
            QVERIFY2(button->isVisible(), name);
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(available.contains(onScreen), name);
            QVERIFY2(w.form->rect().contains(QRect(button->mapTo(w.form.get(), QPoint(0, 0)), button->size())), name);
        }

        // The pages scroll instead, and all of them can still be reached.
        const auto* scroller = w.find<QScrollArea>(QStringLiteral("pageScroller"));
        QVERIFY(scroller);
        QVERIFY(scroller->verticalScrollBar()->isVisible());
        QVERIFY(!scroller->horizontalScrollBar()->isVisible());
        QCOMPARE(w.pages()->size(), QSize(713, 412));
        w.pages()->setCurrentIndex(kFinishPage);
        QPushButton* produce = w.button("Button1");
        produce->setFocus();
        const QRect visible = scroller->viewport()->rect();
        QTRY_VERIFY(visible.contains(QRect(produce->mapTo(scroller->viewport(), QPoint(0, 0)), produce->size())));
    }
};

// One screen of 1280 x 800 pixels for Qt's offscreen platform, scaled by 1.5.
static void useSmallScreen()
{
    static QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    if (!writeText(config, R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 800,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})"))
        qFatal("cannot write the screen configuration");
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "1.5");
}

QUILLOMAT_UI_TEST_WITH(SmallScreenTest, useSmallScreen);

#include "SmallScreenTest.moc"
