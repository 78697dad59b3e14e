#pragma once

#include "Clock.h"
#include "Departure.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <chrono>
#include <memory>
#include <optional>

class DepartureStore;
class ScreenReaderStatus;
class SpeechSynthesizer;

// What the board shows, as sentences for screen-reader users, in the
// language of the process (L::isCzech), and the spoken output itself, which
// stays silent unless a screen reader runs. The sentences are pure but for
// the language flag; the output is an object, one per process, that the shell
// owns and hands to whoever speaks. Main thread only.
class BoardSpeech
{
public:
    // What the sentences read of the departure store at one moment.
    struct Board
    {
        QString stopName;
        QStringList additionalNames; // displayName of each additional platform
        qsizetype platformCount = 1; // the primary platform included
        std::optional<QString> badge;
        std::optional<QString> towards;
        int rowCount = 0;
        bool failed = false;               // the store holds a last error
        std::optional<QTimeZone> timeZone; // the stop's; the system's when absent
        QList<Departure> upcoming;         // earliest first

        static Board of(const DepartureStore &store, const QDateTime &now);
    };

    static QString stopSentence(const Board &board);
    static QString minutesPhrase(qint64 n);
    static QString departureSentence(const Departure &departure, const std::optional<QTimeZone> &zone,
                                     const QDateTime &now);
    // The first rowCount upcoming departures, each read at `clock`'s moment.
    static QString departuresText(const Board &board, const Clock &clock);

    // The same, read from the store at `clock`'s moment.
    static QString stopSentence(const DepartureStore &store, const Clock &clock);
    static QString departuresText(const DepartureStore &store, const Clock &clock);

    // How long speech waits before it starts: after a menu item the screen
    // reader first announces the closing menu.
    static constexpr std::chrono::milliseconds delayAfterMenu{2200};
    static constexpr std::chrono::milliseconds delayOtherwise{600};

    // What the output uses; every part left empty is the system's: no screen
    // reader until watchScreenReader hands one over, espeak-ng playing to the
    // audio output (made on first speech), the system clock. Not owned; the
    // synthesizer and the clock must outlive this object.
    struct Services
    {
        ScreenReaderStatus *screenReader = nullptr;
        SpeechSynthesizer *synthesizer = nullptr;
        Clock *clock = nullptr;
    };

    BoardSpeech();
    explicit BoardSpeech(Services services);
    ~BoardSpeech();
    BoardSpeech(const BoardSpeech &) = delete;
    BoardSpeech &operator=(const BoardSpeech &) = delete;

    // Speaks the text after the delay, unless a later say comes first: it stops
    // whatever is being said and drops a say still waiting.
    void say(const QString &text, bool afterMenu);
    // Speaks a short notice at once, behind anything being said.
    void announce(const QString &text);

    // Whether a screen reader runs, as last reported.
    bool screenReaderRunning() const;
    // The system's screen-reader status, which the shell makes once at
    // start-up and shares with its other users; followed while it lives, and
    // once it is gone no screen reader runs. Not owned.
    void watchScreenReader(ScreenReaderStatus *status);

    const Clock &clock() const { return m_clock; }

private:
    SpeechSynthesizer &synthesizer();

    QPointer<ScreenReaderStatus> m_screenReader;
    SpeechSynthesizer *m_synthesizer;
    Clock &m_clock;
    // The system's, made on the first speech: only screen-reader users load
    // the engine.
    std::unique_ptr<SpeechSynthesizer> m_systemSynthesizer;
    // A say waiting out its delay.
    std::unique_ptr<Clock::Timer> m_pending;
};
