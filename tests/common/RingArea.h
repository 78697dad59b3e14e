#pragma once

#include <QRect>
#include <QWidget>

// Where a control's focus ring can show in `window`: the control and a
// margin around it.
inline QRect ringArea(const QWidget &control, const QWidget &window)
{
    return QRect(control.mapTo(&window, QPoint(0, 0)), control.size()).adjusted(-14, -14, 14, 14);
}
