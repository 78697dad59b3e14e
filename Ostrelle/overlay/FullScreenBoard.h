#pragma once

#include "WindowShaper.h"

#include <functional>
#include <memory>

class BoardSpeech;
class DepartureStore;
class OverlayWindow;
class QObject;

// The full-screen station display's own parts: the mode, the window level it
// takes, and its keys, watched for the whole application while it lasts.
// What the mode changes on the board and the vehicles is the controller's.
class FullScreenBoard
{
public:
    // `leave` ends the mode (Escape); `speech` reads the board aloud (1, 6).
    // Key actions run from the event loop and only while `context` lives.
    FullScreenBoard(DepartureStore &store, BoardSpeech &speech, QObject &context, std::function<void()> leave);
    ~FullScreenBoard();
    FullScreenBoard(const FullScreenBoard &) = delete;
    FullScreenBoard &operator=(const FullScreenBoard &) = delete;

    bool isActive() const { return m_active; }
    // Takes the full-screen level, the pointer and the keys.
    void enter(OverlayWindow &window);
    // Back at `level`; the keys are left to the others.
    void leave(OverlayWindow &window, WindowShaper::Level level);

private:
    class KeyMonitor;

    DepartureStore &m_store;
    BoardSpeech &m_speech;
    QObject &m_context;
    std::function<void()> m_leave;
    bool m_active = false;
    std::unique_ptr<KeyMonitor> m_keyMonitor;
};
