#pragma once

#include "PixelProbe.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTest>

// The part of the screen where a test's panel comes to stand, and the tray
// symbol that comes onto it. Made before the panel starts.
class PanelBand
{
public:
    explicit PanelBand(QRect area)
        : m_area(area)
        , m_bare(grab())
    {
    }

    QImage grab() const
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, m_area.x(), m_area.y(), m_area.width(), m_area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Whether the panel stands there, as it stood when last asked: nine
    // tenths of the area changed from the bare screen, and nine tenths of its
    // columns alike (a panel's ground may shade from top to bottom, not
    // along it). In `colour` where valid. Asked once a wait's turn (as
    // QTest::qWaitFor asks), since each call takes the ground anew.
    bool groundShows(const QColor &colour = QColor())
    {
        const QImage band = grab();
        const bool steady = band == m_ground;
        m_ground = band;
        const qsizetype area = qsizetype(band.width()) * band.height();
        qsizetype covered = 0;
        for (int y = 0; y < band.height(); ++y) {
            for (int x = 0; x < band.width(); ++x)
                covered += band.pixel(x, y) != m_bare.pixel(x, y);
        }
        const auto column = [&band](int x) { return band.copy(x, 0, 1, band.height()); };
        int alike = 0;
        const QImage middle = column(band.width() / 2);
        for (int x = 0; x < band.width(); ++x)
            alike += column(x) == middle;
        return steady && covered * 10 >= area * 9 && alike * 10 >= band.width() * 9
            && (!colour.isValid() || PixelProbe::near(PixelProbe::textIn(band, band.rect()).ground, colour, 8));
    }

    // Waits until the symbol that comes onto the ground groundShows() last
    // saw stands out at `contrast` or more: a few dozen pixels changed, not a
    // whole panel drawn anew. False when it never does.
    bool symbolReads(double contrast, int timeoutMs)
    {
        return QTest::qWaitFor(
            [&] {
                m_last = grab();
                const PixelProbe::Appeared seen = PixelProbe::appeared(m_ground, m_last);
                m_symbol = seen.pixels >= 40 && seen.pixels * 4 < m_last.width() * m_last.height()
                    ? seen
                    : PixelProbe::Appeared{seen.ground, 0, 1};
                return m_symbol.contrast >= contrast;
            },
            timeoutMs);
    }

    // The symbol as last seen.
    QString described() const
    {
        return QStringLiteral("%1 pixels, %2:1 on %3")
            .arg(m_symbol.pixels)
            .arg(m_symbol.contrast, 0, 'f', 2)
            .arg(m_symbol.ground.name());
    }
    // Logs the symbol's contrast and keeps the picture (see PixelProbe::keep).
    void report(const QString &name) const
    {
        qInfo("%s", qPrintable(described()));
        PixelProbe::keep(m_last, name);
    }

private:
    QRect m_area;
    QImage m_bare;
    QImage m_ground;
    QImage m_last;
    PixelProbe::Appeared m_symbol;
};
