#pragma once

// Helpers shared by the window tests: finding the window's parts by object name, and a
// small template folder for generation runs.

#include "ScriptedDialogs.h"
#include "ui/Application.h"
#include "ui/MainForm.h"
#include "ui/QtText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quillomat::test {

// The last page, "Finish", with the button that produces the letters.
inline constexpr int kFinishPage = static_cast<int>(kPageCount) - 1;

// One window with scripted dialogs, as the program would show it.
struct Wizard
{
    ScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>(dialogs);

    template <typename T> T* find(const QString& name) const { return form->findChild<T*>(name); }
    QTabWidget* pages() const { return find<QTabWidget>(QStringLiteral("PageControl")); }
    QPushButton* button(const char* name) const { return find<QPushButton>(QString::fromLatin1(name)); }
    QAction* action(const char* name) const { return find<QAction>(QString::fromLatin1(name)); }
    QLineEdit* line(const char* name) const { return find<QLineEdit>(QString::fromLatin1(name)); }
    QPlainTextEdit* list(const char* name) const { return find<QPlainTextEdit>(QString::fromLatin1(name)); }
    // The caption as the desktop shows it: Qt's "[*]" turned into "*" or removed.
    QString caption() const { return form->windowHandle() ? form->windowHandle()->title() : QString(); }
};

// Called from each test program's initTestCase(): start-up as the program does it, with
// the user's settings kept in a folder of the test's own, and a window that closes must
// not end the test program.
inline void setUpTestApplication()
{
    setUpApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    static QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
}

// Forgets the settings an earlier test left (recent projects, the last folder).
inline void clearSettings()
{
    QSettings().clear();
}

inline QString qpath(const std::filesystem::path& path)
{
    return QString::fromStdU16String(path.u16string());
}

inline std::filesystem::path fspath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

inline bool writeText(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Shows the window and points its runs at `folder`: templates from its "Templates", output
// folders that are relative (an untitled project's) under it, as under the documents folder.
// False when the window was not shown.
inline bool showWithRunsIn(Wizard& wizard, const QString& folder)
{
    RunSettings settings;
    settings.documentsFolder = fspath(folder);
    settings.templateFolder = fspath(folder + QStringLiteral("/Templates"));
    wizard.form->setRunSettings(settings);
    wizard.form->show();
    return QTest::qWaitForWindowExposed(wizard.form.get());
}

// Template1 to Template`count` of the kinds asked for in `folder`, each naming the topic.
inline bool makeTemplates(const QString& folder, bool html, bool text, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int n = 1; n <= count; ++n) {
        if (html && !writeText(QStringLiteral("%1/Template%2.html").arg(folder).arg(n),
                               QByteArrayLiteral("<p>Letter ") + QByteArray::number(n) +
                                   QByteArrayLiteral(" about &lt;activity&gt;</p>\r\n")))
            return false;
        if (text && !writeText(QStringLiteral("%1/Template%2.txt").arg(folder).arg(n),
                               QByteArrayLiteral("Letter ") + QByteArray::number(n) +
                                   QByteArrayLiteral(" about <activity>\r\n")))
            return false;
    }
    return true;
}

// What every window test starts from: a temporary folder of the test's own and one window
// with scripted dialogs, shown. Each test program's init() opens it and cleanup() closes it,
// failing the test when the script still holds answers nobody asked for.
class WindowFixture
{
protected:
    // With `runsInTemp`, the window's runs take their templates from the folder's
    // "Templates" and put an untitled project's letters under the folder.
    bool openWindow(bool runsInTemp)
    {
        m_temp = std::make_unique<QTemporaryDir>();
        if (!m_temp->isValid())
            return false;
        m_wizard = std::make_unique<Wizard>();
        if (runsInTemp)
            return showWithRunsIn(*m_wizard, m_temp->path());
        m_wizard->form->show();
        return QTest::qWaitForWindowExposed(m_wizard->form.get());
    }

    // Closes the window and removes the folder; returns what the script still held.
    QString closeWindow()
    {
        const QString leftOver = m_wizard->dialogs.leftOver();
        m_wizard.reset();
        m_temp.reset();
        return leftOver;
    }

    QString inTemp(const QString& name) const { return m_temp->path() + QLatin1Char('/') + name; }

    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<Wizard> m_wizard;
};

// The window test classes of the one test program, by name. Each file registers its class
// with QUILLOMAT_UI_TEST; `beforeApplication`, if set, runs before the QApplication exists
// (to choose a screen, say).
struct UiTestClass
{
    std::function<std::unique_ptr<QObject>()> make;
    std::function<void()> beforeApplication;
};

inline std::map<QString, UiTestClass>& uiTestClasses()
{
    static std::map<QString, UiTestClass> classes;
    return classes;
}

struct UiTestRegistration
{
    UiTestRegistration(const char* name, UiTestClass testClass)
    {
        uiTestClasses().emplace(QString::fromLatin1(name), std::move(testClass));
    }
};

#define QUILLOMAT_UI_TEST_WITH(Class, beforeApplication)                                                               \
    static const quillomat::test::UiTestRegistration registration##Class(                                              \
        #Class, {[] { return std::unique_ptr<QObject>(new Class); }, beforeApplication})
#define QUILLOMAT_UI_TEST(Class) QUILLOMAT_UI_TEST_WITH(Class, nullptr)

} // namespace quillomat::test
