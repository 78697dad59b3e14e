#pragma once

#include <QColor>
#include <QWidget>

class QPalette;

// The ground of the onboarding window: the palette's window colour, always
// opaque. X11 has no standard blur of what lies behind a window, and text
// over a see-through desktop would not read.
class WelcomeMaterial : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeMaterial(QWidget *parent = nullptr);

    // The window colour of `palette` with its alpha made whole.
    static QColor colour(const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;
};
