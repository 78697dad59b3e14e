#pragma once

#include "PixelProbe.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>

#include <optional>

// The part of the screen where a test's panel stands, and the tray symbol
// that comes onto it.
class PanelBand
{
public:
    explicit PanelBand(QRect area)
        : m_area(area)
    {
    }

    QImage grab() const
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, m_area.x(), m_area.y(), m_area.width(), m_area.height())
            .toImage();
    }

    // The panel's ground once it is up: the colour that fills nine tenths of
    // the area.
    std::optional<QColor> ground() const
    {
        const QImage band = grab();
        const QColor ground = PixelProbe::textIn(band, band.rect()).ground;
        qsizetype same = 0;
        for (int y = 0; y < band.height(); ++y) {
            for (int x = 0; x < band.width(); ++x)
                same += QColor(band.pixel(x, y)) == ground;
        }
        if (same * 10 < qsizetype(band.width()) * band.height() * 9)
            return std::nullopt;
        return ground;
    }
    // Whether the ground is up, in `colour` where that is valid.
    bool groundShows(const QColor &colour = QColor()) const
    {
        const std::optional<QColor> now = ground();
        return now && (!colour.isValid() || PixelProbe::near(*now, colour, 8));
    }

    // Takes the ground as it is now; what changes later is the symbol.
    void takeGround() { m_ground = grab(); }

    // The symbol against the ground, once it is drawn: a few dozen pixels
    // changed, not a whole panel drawn anew.
    PixelProbe::Appeared symbol()
    {
        m_last = grab();
        const PixelProbe::Appeared appeared = PixelProbe::appeared(m_ground, m_last);
        return appeared.pixels >= 40 && appeared.pixels * 4 < m_last.width() * m_last.height()
            ? appeared
            : PixelProbe::Appeared{appeared.ground, 0, 1};
    }

    static QString describe(const PixelProbe::Appeared &symbol)
    {
        return QStringLiteral("%1 pixels, %2:1 on %3")
            .arg(symbol.pixels)
            .arg(symbol.contrast, 0, 'f', 2)
            .arg(symbol.ground.name());
    }

    const QImage &lastShot() const { return m_last; }

private:
    QRect m_area;
    QImage m_ground;
    QImage m_last;
};
