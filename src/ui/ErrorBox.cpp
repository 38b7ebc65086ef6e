#include "ErrorBox.h"

#include "messages/Messages.h"
#include "platform/FileError.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

#include <QObject>

namespace quillomat {

QString errorBoxText(const std::exception& error)
{
    // A file error is worded as quillomat-cli words it. The text holds paths and system
    // messages in the system's 8-bit encoding.
    const auto* fileError = dynamic_cast<const FileError*>(&error);
    const std::string text = withFullStop(fileError ? fileErrorText(*fileError) : std::string(error.what()));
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
            dialogs.error(parent, applicationTitle(), QObject::tr("Unexpected error."));
        }
    } catch (...) {
        // The box itself failed (out of memory, say); there is nothing left to show it with.
    }
    return false;
}

} // namespace quillomat
