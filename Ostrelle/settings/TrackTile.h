#pragma once

#include "Binding.h"

#include <QAbstractButton>
#include <QImage>

// One of the two pictures with which the user picks where the vehicles run:
// a tram on a drawn dock (the dock tile) or on the scene's bottom edge in
// front of it (the edge tile). Both tiles share one choice; each stands for
// one value of it, is highlighted while the choice has that value and sets
// it when clicked.
class TrackTile : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr double sceneWidth = 104;
    static constexpr double sceneHeight = 62;
    static constexpr double inset = 3;
    static constexpr double borderWidth = 3;
    static constexpr double captionGap = 5;
    static constexpr double tramWidth = 48;
    static inline const QString tramFamily = QStringLiteral("tram_tatra_t3_classic");

    TrackTile(bool onEdge, const QString &title, Binding<bool> selection, QWidget *parent = nullptr);

    bool onEdge() const { return m_onEdge; }
    bool isSelected() const;

    // The tram, drawn once per process (facing left, doors closed, at half
    // scale); null when the drawing kit gives none.
    static const QImage &tram();
    // The scene of a tile at `scale` pixels per point; `tram` may be null.
    static QImage scene(bool onEdge, const QImage &tram, double scale);
    // Where the tram stands in the scene, top-left origin, y down; empty
    // without a tram.
    static QRectF tramRect(bool onEdge, const QImage &tram);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;

private:
    QFont captionFont() const;

    bool m_onEdge;
    Binding<bool> m_selection;
};
