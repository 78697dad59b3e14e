#include "BoardSpeech.h"

#include "DepartureStore.h"
#include "L.h"
#include "ScreenReaderStatus.h"
#include "SpeechSynthesizer.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

namespace BoardSpeech {

namespace {

struct NoScreenReader final : ScreenReaderStatus
{
    bool isRunning() const override { return false; }
};

struct State
{
    Services services;
    // The process's status, made and owned by the shell; none before it
    // starts the watch and after it goes.
    QPointer<ScreenReaderStatus> systemScreenReader;
    // A say waiting out its delay.
    std::unique_ptr<Clock::Timer> pending;
    bool cleanupRegistered = false;
};

State &state()
{
    static State s;
    return s;
}

void dropPending()
{
    state().pending.reset();
}

ScreenReaderStatus &screenReader()
{
    State &s = state();
    if (s.services.screenReader)
        return *s.services.screenReader;
    if (s.systemScreenReader)
        return *s.systemScreenReader;
    static NoScreenReader none;
    return none;
}

SpeechSynthesizer &synthesizer()
{
    if (SpeechSynthesizer *injected = state().services.synthesizer)
        return *injected;
    // Made on the first speech: only screen-reader users load the engine.
    static const std::unique_ptr<SpeechSynthesizer> system = SpeechSynthesizer::createNative();
    return *system;
}

Clock &clock()
{
    Clock *injected = state().services.clock;
    return injected ? *injected : Clock::system();
}

SpeechSynthesizer::Language language()
{
    return L::isCzech() ? SpeechSynthesizer::Language::czech : SpeechSynthesizer::Language::english;
}

bool shouldSpeak(const QString &text)
{
    return !text.isEmpty() && screenReader().isRunning();
}

} // namespace

bool screenReaderRunning()
{
    return screenReader().isRunning();
}

QString stopSentence(const DepartureStore &store)
{
    return stopSentence(Board::of(store, clock().now()));
}

QString departuresText(const DepartureStore &store)
{
    const Clock &now = clock();
    return departuresText(Board::of(store, now.now()), now);
}

void say(const QString &text, bool afterMenu)
{
    if (!shouldSpeak(text))
        return;
    State &s = state();
    dropPending();
    synthesizer().stop();
    if (!s.cleanupRegistered) {
        // A timer must not outlive the event loop it was armed on.
        qAddPostRoutine(dropPending);
        s.cleanupRegistered = true;
    }
    const SpeechSynthesizer::Language spoken = language();
    s.pending = clock().singleShot(afterMenu ? delayAfterMenu : delayOtherwise, [text, spoken] {
        // Release the timer first; speak() may take a moment.
        std::unique_ptr<Clock::Timer> fired = std::move(state().pending);
        synthesizer().speak(text, spoken);
    });
}

void announce(const QString &text)
{
    if (!shouldSpeak(text))
        return;
    synthesizer().speak(text, language());
}

void setServices(const Services &services)
{
    dropPending();
    state().services = services;
}

void watchScreenReader(ScreenReaderStatus *status)
{
    state().systemScreenReader = status;
}

} // namespace BoardSpeech
