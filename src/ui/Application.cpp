#include "Application.h"

#include "ui/Dialogs.h"
#include "ui/MainForm.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSettings>
#include <QTimer>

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

QString firstFixedPitchFamily(const QStringList& families, const std::function<bool(const QString&)>& isFixedPitch)
{
    for (const QString& family : families) {
        if (isFixedPitch(family))
            return family;
    }
    return {};
}

QFont fixedPitchFont()
{
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // QFontInfo tells what the family draws with, which is what the reader sees; the font
    // database only repeats what a font file claims.
    const auto drawsFixed = [&system](const QString& family) {
        QFont font(family);
        font.setPointSizeF(system.pointSizeF());
        return QFontInfo(font).fixedPitch();
    };
    const QString family = firstFixedPitchFamily(QStringList{system.family()} + QFontDatabase::families(), drawsFixed);
    QFont font = system;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

void setUpApplication()
{
    // The application name, not the display name: Qt would append a display name to every
    // window caption, and the main window's caption is exactly the project's.
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setApplicationVersion(QStringLiteral(QUILLOMAT_VERSION));
    // The user's settings (recent projects, the last folder) go under this name in the
    // desktop's configuration folder.
    QApplication::setOrganizationName(QStringLiteral("Quillomat"));
    QApplication::setFont(wizardFont());
    takeOverFormerSettings();
}

void takeOverFormerSettings()
{
    QSettings settings;
    if (!settings.allKeys().isEmpty())
        return;
    const QSettings former(QCoreApplication::organizationName(), QString::fromLatin1(kFormerSettingsName));
    const QStringList keys = former.allKeys();
    for (const QString& key : keys)
        settings.setValue(key, former.value(key));
}

QString applicationTitle()
{
    return QString::fromLatin1(kApplicationTitle);
}

int runWizard(int argc, char** argv)
{
    // The one argument the program reads is a project file to open. Qt is given none
    // (-reverse, -style, -qwindowtitle and the like would change the window), so a project
    // whose name looks like one of Qt's options still opens.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);
    setUpApplication();
    SystemDialogs dialogs;
    TMainForm mainForm(dialogs);
    mainForm.show();
    if (argc > 1) {
        const QString project = QFile::decodeName(argv[1]);
        // Once the window is up, so that any box about the file stands over it.
        QTimer::singleShot(0, &mainForm, [&mainForm, project] { mainForm.openProjectFile(project); });
    }
    return QApplication::exec();
}

} // namespace quillomat
