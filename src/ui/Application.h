#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

namespace quillomat {

// The application title: the caption of the program's message and error boxes, and the name
// of its settings file.
inline constexpr char kApplicationTitle[] = "Quillomat";

// The name the settings file had in earlier versions.
inline constexpr char kFormerSettingsName[] = "Orvantis";

// The product's web address, opened by both Help items.
inline constexpr char kProductAddress[] = "https://quillomat.example.com/";

// The wizard's font: Verdana where it is installed, else DejaVu Sans.
QFont wizardFont(qreal pointSize = 8, bool bold = false);

// The first of `families` that `isFixedPitch` says draws every character the same width, or
// an empty string when none does.
QString firstFixedPitchFamily(const QStringList& families, const std::function<bool(const QString&)>& isFixedPitch);

// A font whose characters all have the same width, for the text letters: the system's fixed
// font where it really is one, else the first installed family that is. Some systems name a
// proportional family (one that only calls itself "Mono") as their fixed font.
QFont fixedPitchFont();

// What start-up sets before the first window: the application title and the font; the
// settings of earlier versions are taken over (takeOverFormerSettings).
void setUpApplication();

// Copies the settings kept under kFormerSettingsName into the program's own settings while
// those hold nothing yet, so that they are read once; the old file is left as it is.
void takeOverFormerSettings();

// The title set by setUpApplication(), as every box of the program shows it.
QString applicationTitle();

// Start-up and the event loop of the `quillomat` executable; returns its exit code.
int runWizard(int argc, char** argv);

} // namespace quillomat
