#include "Application.h"

#include "Dialogs.h"
#include "MainForm.h"

#include <QApplication>
#include <QFontDatabase>

namespace quillomat {

QFont wizardFont(qreal pointSize, bool bold)
{
    static const QString family =
        QFontDatabase::hasFamily(QStringLiteral("Verdana")) ? QStringLiteral("Verdana") : QStringLiteral("DejaVu Sans");
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void setUpApplication()
{
    // The application name, not the display name: Qt would append a display name to every
    // window caption, and the main window's caption is exactly the project's.
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    // The user's settings (recent projects, the last folder) go under this name in the
    // desktop's configuration folder.
    QApplication::setOrganizationName(QStringLiteral("Quillomat"));
    QApplication::setFont(wizardFont());
}

QString applicationTitle()
{
    return QString::fromLatin1(kApplicationTitle);
}

int runWizard(int argc, char** argv)
{
    // The program reads no arguments, and Qt is not given them either (-reverse, -style,
    // -qwindowtitle and the like would change the window).
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    setUpApplication();
    SystemDialogs dialogs;
    TMainForm mainForm(dialogs);
    mainForm.show();
    return QApplication::exec();
}

} // namespace quillomat
