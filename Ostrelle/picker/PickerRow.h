#pragma once

#include "StopSearchResult.h"

#include <QAbstractButton>
#include <QWidget>

class StopPickerModel;

// One platform in the picker's list: badge, title, subtitle, and a check
// mark when chosen, or in the several-platforms mode a ring that adds or
// removes the platform. A click anywhere else on the row is the row click.
class PickerRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 48;

    PickerRow(StopPickerModel &model, QWidget *parent = nullptr);

    // What the row shows; draws again only when something changed.
    void display(const StopSearchResult &platform, bool highlighted);
    const StopSearchResult &platform() const { return m_platform; }
    bool isHighlighted() const { return m_highlighted; }
    QAbstractButton &ring() const { return *m_ring; }

    // The row click; `commandHeld` is Ctrl held down, which adds or removes
    // the row's platform once instead of choosing it.
    void click(bool commandHeld);
    // The accessibility actions.
    void pressForAccessibility() { click(false); }
    void toggleForAccessibility();
    QString spokenText() const;
    QString namedAction() const;
    bool isChosen() const;

    // One accessibility element per row; installed once per process.
    static void installAccessibility();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Drawn
    {
        bool chosen = false;
        bool rings = false;
        bool ringEnabled = false;
        bool highlighted = false;
        bool operator==(const Drawn &) const = default;
    };

    StopPickerModel &m_model;
    StopSearchResult m_platform;
    QString m_title;
    QString m_subtitle;
    QString m_badge;
    bool m_highlighted = false;
    Drawn m_drawn;
    bool m_pressed = false;
    QAbstractButton *m_ring;
};
