/*
 * Serves an icon from a map of square side to PNG path. Each request picks one side through
 * sideFor(), loads that file into m_read on first use and shrinks it if needed; paint() goes
 * through pixmap() as well. Mode and state are ignored, so a disabled icon looks like a normal
 * one.
 */
#include "AppIconEngine.h"

#include <QFileInfo>
#include <QPainter>

AppIconEngine::AppIconEngine(QMap<int, QString> files)
    : m_files(std::move(files))
{
}

QMap<int, QString> AppIconEngine::themeFiles(const QString &themeFolder, const QString &name, const QList<int> &sides)
{
    QMap<int, QString> files;
    for (const int side : sides) {
        const QString file = themeFolder + QStringLiteral("/hicolor/%1x%1/apps/%2.png").arg(side).arg(name);
        if (QFileInfo::exists(file))
            files.insert(side, file);
    }
    return files;
}

int AppIconEngine::sideFor(const QSize &size) const
{
    // With sides 16, 32 and 48, a 20x24 request looks for 24 and gets 32; a 64x64 request finds
    // none and gets 48. The map must not be empty, as lastKey() needs an entry; callers check
    // first.
    const int wanted = qMax(size.width(), size.height());
    const auto covering = m_files.lowerBound(wanted);
    return covering != m_files.cend() ? covering.key() : m_files.lastKey();
}

QPixmap AppIconEngine::pixmap(const QSize &size, QIcon::Mode, QIcon::State)
{
    if (m_files.isEmpty() || size.isEmpty())
        return {};
    const int side = sideFor(size);
    auto read = m_read.find(side);
    // A file that fails to load is kept as a null pixmap, so it is not tried again.
    if (read == m_read.end())
        read = m_read.insert(side, QPixmap(m_files.value(side)));
    const QPixmap &picture = *read;
    // Never enlarged: a picture that already fits is returned at its own size.
    if (picture.isNull() || (picture.width() <= size.width() && picture.height() <= size.height()))
        return picture;
    return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void AppIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    // Asks in device pixels: a 24x24 rect at ratio 2 fetches 48x48, which the ratio set next turns
    // back into 24x24 when drawn, centred in the rect.
    QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    picture.setDevicePixelRatio(ratio);
    const QSize drawn = picture.deviceIndependentSize().toSize();
    painter->drawPixmap(QRect(rect.center() - QPoint(drawn.width() / 2, drawn.height() / 2), drawn), picture);
}

QSize AppIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    if (m_files.isEmpty())
        return {};
    // Limited by the shorter edge: 40x24 picks side 48 but reports 24x24.
    const int side = qMin(sideFor(size), qMin(size.width(), size.height()));
    return {side, side};
}

QList<QSize> AppIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    QList<QSize> sizes;
    for (const int side : m_files.keys())
        sizes.append(QSize(side, side));
    return sizes;
}

QIconEngine *AppIconEngine::clone() const
{
    return new AppIconEngine(*this);
}

QString AppIconEngine::key() const
{
    return QStringLiteral("AppIconEngine");
}

bool AppIconEngine::isNull()
{
    return m_files.isEmpty();
}
