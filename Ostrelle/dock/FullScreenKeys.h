#pragma once

class QKeyEvent;

// The keys the full-screen board answers, told apart by where they sit on the
// keyboard rather than by what they type: on a Czech layout the top-row "1"
// types "+", and it must still read the stop.
namespace FullScreenKeys {

enum class Key { other, escape, digit1, keypad1, digit6, keypad6 };

// From the event's hardware key code on X11 (evdev code + 8), whatever the
// layout, NumLock or modifiers; without one (other platforms, synthesized
// events) from its Qt key and keypad modifier, where a keypad key with
// NumLock off arrives as End (1) or Right (6).
Key physicalKey(const QKeyEvent &event);

} // namespace FullScreenKeys
