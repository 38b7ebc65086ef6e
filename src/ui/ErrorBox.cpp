#include "ErrorBox.h"

#include "Application.h"
#include "Dialogs.h"
#include "FileError.h"
#include "Substitution.h"

#include <QCoreApplication>

namespace quillomat {

QString errorBoxText(const std::exception& error)
{
    const auto* fileError = dynamic_cast<const FileError*>(&error);
    if (fileError && fileError->kind() == FileError::Kind::TooLarge) {
        const std::string path = fileError->path().string();
        return QCoreApplication::translate(
                   "ErrorBox", "The letter of template \"%1\" would grow past %2 MB: the answers name "
                               "placeholders that are filled again and again. No letter was written for it.")
            .arg(QString::fromLocal8Bit(path.data(), static_cast<qsizetype>(path.size())))
            .arg(kMaxLetterBytes >> 20);
    }
    // what() holds paths and system messages in the system's 8-bit encoding.
    const std::string text = withFullStop(error.what());
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

bool runGuarded(Dialogs& dialogs, QWidget* parent, const std::function<void()>& command) noexcept
{
    // Qt's event dispatch must never see an exception: every one ends here.
    try {
        try {
            command();
            return true;
        } catch (const std::exception& error) {
            dialogs.error(parent, applicationTitle(), errorBoxText(error));
        } catch (...) {
            dialogs.error(parent, applicationTitle(), QStringLiteral("Unexpected error."));
        }
    } catch (...) {
        // The box itself failed (out of memory, say); there is nothing left to show it with.
    }
    return false;
}

} // namespace quillomat
