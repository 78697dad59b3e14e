#pragma once

#include <QHash>
#include <QIconEngine>
#include <QMap>
#include <QPixmap>

// The application icon over its theme's PNG files, each read only when a
// size near it is first asked for: setting it on the application at start-up
// reads nothing. Window managers get every available size in each window's
// icon property, so only the sizes handed in are offered.
class AppIconEngine final : public QIconEngine
{
public:
    // PNG files by their side in pixels.
    explicit AppIconEngine(QMap<int, QString> files);

    // The PNG files of the icon `name` in a hicolor theme under
    // `themeFolder` (its "NxN/apps" folders), by side, for the sides given.
    static QMap<int, QString> themeFiles(const QString &themeFolder, const QString &name, const QList<int> &sides);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    // The smallest side that covers `size`, else the largest there is.
    int sideFor(const QSize &size) const;

    QMap<int, QString> m_files;
    QHash<int, QPixmap> m_read;
};
