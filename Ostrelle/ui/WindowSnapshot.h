#pragma once

#include "Clock.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <memory>

class QWidget;

// The picture of a window's widget tree, at its screen's scale, for the
// windows' --…-snapshot flags.
namespace WindowSnapshot {

// The window's widgets drawn into an image of its size times the scale of
// its screen (1 without one).
QImage render(QWidget &window);

// Renders and writes a PNG as SafeFile writes: a file is replaced only by a
// whole picture, a device or FIFO written through. False when nothing was written.
bool write(QWidget &window, const QString &path);

// After `delay` writes the window's picture (when the window still exists)
// and ends the process with status 0, written or not; nothing happens once
// the returned wait is dropped.
[[nodiscard]] std::unique_ptr<Clock::Timer> writeLaterAndQuit(QWidget &window, const QString &path,
                                                              std::chrono::milliseconds delay,
                                                              Clock &clock = Clock::system());

} // namespace WindowSnapshot
