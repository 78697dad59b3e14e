#pragma once

#include "Clock.h"
#include "Departure.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <chrono>
#include <optional>

class DepartureStore;
class ScreenReaderStatus;
class SpeechSynthesizer;

// What the board shows, as sentences for screen-reader users, in the
// language of the process (L::isCzech), and the spoken output itself, which
// stays silent unless a screen reader runs. Main thread only.
namespace BoardSpeech {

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

// Sentences; pure but for the language flag.
QString stopSentence(const Board &board);
QString minutesPhrase(qint64 n);
QString departureSentence(const Departure &departure, const std::optional<QTimeZone> &zone, const QDateTime &now);
// The first rowCount upcoming departures, each read at `clock`'s moment.
QString departuresText(const Board &board, const Clock &clock);

// The same, read from the store at the installed clock's moment.
QString stopSentence(const DepartureStore &store);
QString departuresText(const DepartureStore &store);

// How long speech waits before it starts: after a menu item the screen
// reader first announces the closing menu.
inline constexpr std::chrono::milliseconds delayAfterMenu{2200};
inline constexpr std::chrono::milliseconds delayOtherwise{600};

// Speaks the text after the delay, unless a later say comes first: it stops
// whatever is being said and drops a say still waiting.
void say(const QString &text, bool afterMenu);
// Speaks a short notice at once, behind anything being said.
void announce(const QString &text);

// Whether a screen reader runs, as last reported.
bool screenReaderRunning();

// What say and announce use; every part left empty is the system's: the
// status given to watchScreenReader, espeak-ng playing to the audio output
// (made on first speech), the system clock. Not owned; each must outlive its
// use here. Installing drops a say still waiting.
struct Services
{
    ScreenReaderStatus *screenReader = nullptr;
    SpeechSynthesizer *synthesizer = nullptr;
    Clock *clock = nullptr;
};
void setServices(const Services &services);

// The system's screen-reader status, which the shell makes once at start-up
// and shares with its other users; until then, and once it is gone, no
// screen reader runs. Not owned.
void watchScreenReader(ScreenReaderStatus *status);

} // namespace BoardSpeech
