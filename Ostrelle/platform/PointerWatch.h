#pragma once

#include <QPoint>

#include <functional>
#include <memory>
#include <optional>

// Where the pointer is on the whole desktop, and word whenever it moves
// anywhere (not only over our windows), so the board can notice the pointer
// coming near while its window lets every click through.
class PointerWatch
{
public:
    virtual ~PointerWatch() = default;

    // The pointer's position in Qt's global logical coordinates (top-down,
    // the same as QCursor::pos()); none when it cannot be asked or the
    // pointer is on a screen Qt does not drive.
    virtual std::optional<QPoint> position() const = 0;

    // Called on the main thread after the pointer moved or dragged, at most
    // once per event-loop pass however many motions arrived, and within half
    // a second after a program put it somewhere else (a warp). Replaces the
    // previous callback; an empty one stops the calls, including one already
    // due in this pass.
    virtual void setOnMove(std::function<void()> onMove) = 0;
    // Whether the callback above tells of every move, warps included; a
    // watch that does not has to be asked again now and then.
    virtual bool reportsMoves() const = 0;

    // The platform's watch: X input extension raw motion on the running X
    // display; where there is none, one that only answers position() through
    // Qt and never calls back.
    static std::unique_ptr<PointerWatch> createNative();
};
