#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace quillomat {

// The program's pictures are SVG drawings in the resource folder ":/pictures", drawn at
// the size asked for and at the screen's pixel ratio. An unknown name gives a null pixmap.
QPixmap picture(const QString& name, QSize size);

// An icon drawn from the same SVG at `size` and at twice that size.
QIcon pictureIcon(const QString& name, QSize size);

// The name of the picture at the top left of wizard page `page` (0 to the last page).
QString pagePictureName(int page);

inline constexpr QSize kBannerSize{728, 229};
inline constexpr QSize kPagePictureSize{75, 75};

} // namespace quillomat
