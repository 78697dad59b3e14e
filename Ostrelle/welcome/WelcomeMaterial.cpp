/*
 * Covers its whole area with an opaque colour, as WA_OpaquePaintEvent demands: Qt then no longer
 * erases the background first.
 */
#include "WelcomeMaterial.h"

#include <QPainter>
#include <QPalette>

WelcomeMaterial::WelcomeMaterial(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor WelcomeMaterial::colour(const QPalette &palette)
{
    // The active group is named so that the ground stays the same when the window loses focus.
    QColor c = palette.color(QPalette::Active, QPalette::Window);
    c.setAlpha(255);
    return c;
}

void WelcomeMaterial::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), colour(palette()));
}
