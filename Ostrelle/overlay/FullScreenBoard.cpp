/*
 * Switches the window in and out of the full-screen level and, in between, filters the key presses
 * of the whole application. enter() installs a KeyMonitor and leave() destroys it; the monitor
 * maps a press to an action, queues that on the event loop and consumes the key. The store and the
 * speech are held by reference, so they must outlive the board.
 */
#include "FullScreenBoard.h"

#include "BoardSpeech.h"
#include "FullScreenKeys.h"
#include "OverlayWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

// Matched by where the key sits, answered at once.
class FullScreenBoard::KeyMonitor final : public QObject
{
public:
    explicit KeyMonitor(FullScreenBoard &board)
        : m_board(board)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    ~KeyMonitor() override
    {
        // At shutdown the application object may already be gone.
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs `action` from the event loop while the board's context lives.
    void later(std::function<void()> action)
    {
        const QPointer<QObject> context(&m_board.m_context);
        QMetaObject::invokeMethod(
            &m_board.m_context,
            [context, action = std::move(action)] {
                if (context)
                    action();
            },
            Qt::QueuedConnection);
    }

    FullScreenBoard &m_board;
};

bool FullScreenBoard::KeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    using FullScreenKeys::Key;
    // Copied out so that the queued actions don't capture the monitor: leave() destroys it, and
    // they may run after that.
    FullScreenBoard *board = &m_board;
    DepartureStore *store = &m_board.m_store;
    BoardSpeech *speech = &m_board.m_speech;
    // The keypad keys are the screen reader's; without one they are
    // left to whoever else wants them.
    const bool reader = speech->screenReaderRunning();
    switch (FullScreenKeys::physicalKey(*key)) {
    case Key::escape:
        // Queued, as ending the mode destroys the monitor that is still handling this key. A
        // second Escape queued before the first one ran finds the mode inactive and does nothing.
        later([board] {
            if (board->isActive())
                board->m_leave();
        });
        return true;
    case Key::keypad1:
        // False passes the key on; with a reader running, the keypad key acts like the digit.
        if (!reader)
            return false;
        [[fallthrough]];
    case Key::digit1:
        later([store, speech] { speech->say(BoardSpeech::stopSentence(*store, speech->clock()), false); });
        return true;
    case Key::keypad6:
        if (!reader)
            return false;
        [[fallthrough]];
    case Key::digit6:
        later([store, speech] { speech->say(BoardSpeech::departuresText(*store, speech->clock()), false); });
        return true;
    case Key::other:
        break;
    }
    return false;
}

FullScreenBoard::FullScreenBoard(DepartureStore &store, BoardSpeech &speech, QObject &context,
                                 std::function<void()> leave)
    : m_store(store)
    , m_speech(speech)
    , m_context(context)
    , m_leave(std::move(leave))
{
}

FullScreenBoard::~FullScreenBoard() = default;

void FullScreenBoard::enter(OverlayWindow &window)
{
    m_active = true;
    window.setLevel(WindowShaper::Level::fullScreen);
    window.setAcceptsMouse(true);
    window.activate();
    m_keyMonitor = std::make_unique<KeyMonitor>(*this);
}

void FullScreenBoard::leave(OverlayWindow &window, WindowShaper::Level level)
{
    m_active = false;
    window.setLevel(level);
    m_keyMonitor.reset();
}
