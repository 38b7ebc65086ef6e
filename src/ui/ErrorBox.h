#pragma once

#include <QString>
#include <exception>
#include <functional>

class QWidget;

namespace quillomat {

class Dialogs;

// The text of the application's error box: the error's text with the full stop rule applied.
QString errorBoxText(const std::exception& error);

// Runs one command of the window. An error that ends it (a FileError or any other
// exception) is shown in the application's error box - caption the application title,
// error icon - and goes no further. Returns false when that happened.
bool runGuarded(Dialogs& dialogs, QWidget* parent, const std::function<void()>& command) noexcept;

} // namespace quillomat
