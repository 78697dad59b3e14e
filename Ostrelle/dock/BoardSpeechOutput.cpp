/*
 * Speaks text through a synthesizer, and only while a screen reader is running. say() drops the
 * pending text, stops current speech and speaks after a delay, whereas announce() speaks at once
 * and leaves a pending say() in place. Both take the language from L::isCzech().
 */
#include "BoardSpeech.h"

#include "L.h"
#include "ScreenReaderStatus.h"
#include "SpeechSynthesizer.h"

namespace {

SpeechSynthesizer::Language language()
{
    return L::isCzech() ? SpeechSynthesizer::Language::czech : SpeechSynthesizer::Language::english;
}

} // namespace

BoardSpeech::BoardSpeech()
    : BoardSpeech(Services())
{
}

BoardSpeech::BoardSpeech(Services services)
    : m_screenReader(services.screenReader)
    , m_synthesizer(services.synthesizer)
    , m_clock(services.clock ? *services.clock : Clock::system())
{
}

BoardSpeech::~BoardSpeech() = default;

bool BoardSpeech::screenReaderRunning() const
{
    // Without a status object this is false, so say() and announce() stay silent.
    return m_screenReader && m_screenReader->isRunning();
}

void BoardSpeech::watchScreenReader(ScreenReaderStatus *status)
{
    m_screenReader = status;
}

SpeechSynthesizer &BoardSpeech::synthesizer()
{
    if (m_synthesizer)
        return *m_synthesizer;
    // Created on first use, and not at all while a synthesizer was passed in.
    if (!m_systemSynthesizer)
        m_systemSynthesizer = SpeechSynthesizer::createNative();
    return *m_systemSynthesizer;
}

void BoardSpeech::say(const QString &text, bool afterMenu)
{
    if (text.isEmpty() || !screenReaderRunning())
        return;
    m_pending.reset();
    synthesizer().stop();
    // Read now rather than when the timer fires, so a language switch during the delay cannot
    // mismatch the text.
    const SpeechSynthesizer::Language spoken = language();
    m_pending = m_clock.singleShot(afterMenu ? delayAfterMenu : delayOtherwise, [this, text, spoken] {
        // Release the timer first; speak() may take a moment.
        const std::unique_ptr<Clock::Timer> fired = std::move(m_pending);
        synthesizer().speak(text, spoken);
    });
}

void BoardSpeech::announce(const QString &text)
{
    if (text.isEmpty() || !screenReaderRunning())
        return;
    synthesizer().speak(text, language());
}
