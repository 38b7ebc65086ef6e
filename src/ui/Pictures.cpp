/*
 * Each call parses an SVG resource anew and renders it into pixels; nothing is cached. A resource
 * that does not load ends the call with a null pixmap or icon instead of an error.
 * pagePictureName() only maps a page index to a name and does not check that the picture exists.
 */
#include "Pictures.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

namespace quillomat {

QPixmap picture(const QString& name, QSize size)
{
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
    if (!renderer.isValid())
        return {};
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // At a pixel ratio of 2, a 75 by 75 picture gets 150 by 150 pixels. Setting the ratio on the
    // pixmap keeps the painter's coordinates at 75 by 75, so the target rectangle is `size`,
    // unscaled.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

QIcon pictureIcon(const QString& name, QSize size)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
        if (!renderer.isValid())
            return {};
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QString pagePictureName(int page)
{
    static const char* const names[] = {"page-welcome", "page-general",   "page-identify", "page-teachings",
                                        "page-methods", "page-guarantee", "page-mistakes", "page-bonuses",
                                        "page-lessons", "page-benefits",  "page-offer",    "page-finish"};
    if (page < 0 || page >= static_cast<int>(std::size(names)))
        return {};
    return QString::fromLatin1(names[page]);
}

} // namespace quillomat
