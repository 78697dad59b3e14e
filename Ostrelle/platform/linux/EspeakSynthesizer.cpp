#include "EspeakSynthesizer.h"

#include "EspeakLibrary.h"
#include "PlatformLog.h"

#include <optional>

namespace {

// The library's state is global to the process; everything here runs on the
// main thread, and in audio mode espeak-ng's own thread only plays.
struct Engine
{
    EspeakSynthesizer::Output output = EspeakSynthesizer::Output::audio;
    const EspeakLibrary *espeak = nullptr; // set when ready
    bool ready = false;
    int sampleRate = 0;
    std::optional<SpeechSynthesizer::Language> voice; // the voice set last
};

std::optional<Engine> &engineSlot()
{
    static std::optional<Engine> engine;
    return engine;
}

// Buffer mode: espeak-ng hands over each stretch of samples synchronously,
// with the user data given to espeak_Synth in every event.
int collect(short *samples, int count, espeak_EVENT *events)
{
    if (!samples || count <= 0 || !events || !events->user_data)
        return 0; // the end of the text, or an event without samples
    auto *into = static_cast<QByteArray *>(events->user_data);
    into->append(reinterpret_cast<const char *>(samples), qsizetype(count) * qsizetype(sizeof(short)));
    return 0;
}

Engine &engine(EspeakSynthesizer::Output output)
{
    std::optional<Engine> &slot = engineSlot();
    if (slot)
        return *slot;
    Engine started;
    started.output = output;
    const espeak_AUDIO_OUTPUT mode =
        output == EspeakSynthesizer::Output::audio ? AUDIO_OUTPUT_PLAYBACK : AUDIO_OUTPUT_SYNCHRONOUS;
    const EspeakLibrary *espeak = EspeakLibrary::load();
    // DONT_EXIT: missing voice data must not end the application.
    const int rate = espeak ? espeak->initialize(mode, 0, nullptr, espeakINITIALIZE_DONT_EXIT) : 0;
    if (rate > 0) {
        started.espeak = espeak;
        started.ready = true;
        started.sampleRate = rate;
        if (output == EspeakSynthesizer::Output::buffer)
            espeak->setSynthCallback(collect);
    } else {
        qCWarning(lcSpeech) << "espeak-ng did not start; nothing will be spoken";
    }
    slot = started;
    return *slot;
}

const char *languageName(SpeechSynthesizer::Language language)
{
    return language == SpeechSynthesizer::Language::czech ? "cs" : "en-gb";
}

// Sets the language's voice unless it is the one set last. The voice may only
// change while espeak-ng's thread is idle, so in audio mode what is playing
// stops first; the application speaks one language, so this is rare.
bool selectVoice(Engine &engine, SpeechSynthesizer::Language language)
{
    if (engine.voice == language)
        return true;
    if (engine.output == EspeakSynthesizer::Output::audio)
        engine.espeak->cancel();
    espeak_VOICE properties{};
    properties.languages = languageName(language);
    if (engine.espeak->setVoiceByProperties(&properties) != EE_OK) {
        qCWarning(lcSpeech) << "no espeak-ng voice for" << languageName(language);
        engine.voice.reset();
        return false;
    }
    engine.voice = language;
    return true;
}

} // namespace

std::unique_ptr<SpeechSynthesizer> SpeechSynthesizer::createNative()
{
    return std::make_unique<EspeakSynthesizer>(EspeakSynthesizer::Output::audio);
}

EspeakSynthesizer::EspeakSynthesizer(Output output)
    : m_output(output)
{
    const Engine &started = engine(output);
    if (started.output != output)
        qCWarning(lcSpeech) << "espeak-ng already runs with the other output; this synthesizer stays silent";
}

EspeakSynthesizer::~EspeakSynthesizer()
{
    stop();
}

bool EspeakSynthesizer::isReady() const
{
    const std::optional<Engine> &slot = engineSlot();
    return slot && slot->ready && slot->output == m_output;
}

int EspeakSynthesizer::sampleRate() const
{
    return isReady() ? engineSlot()->sampleRate : 0;
}

void EspeakSynthesizer::speak(const QString &text, Language language)
{
    if (m_output == Output::buffer) {
        m_captured.append(synthesize(text, language));
        return;
    }
    if (text.isEmpty() || !isReady())
        return;
    Engine &running = *engineSlot();
    if (!selectVoice(running, language))
        return;
    // UTF-8 and no markup flags: the text is read as it stands.
    const QByteArray utf8 = text.toUtf8();
    const espeak_ERROR result = running.espeak->synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                                      espeakCHARS_UTF8, nullptr, nullptr);
    if (result != EE_OK)
        qCWarning(lcSpeech) << "espeak-ng refused the text, error" << int(result);
}

void EspeakSynthesizer::stop()
{
    // Buffer output never has anything playing.
    if (m_output == Output::audio && isReady())
        engineSlot()->espeak->cancel();
}

QByteArray EspeakSynthesizer::synthesize(const QString &text, Language language)
{
    QByteArray pcm;
    if (m_output != Output::buffer || text.isEmpty() || !isReady())
        return pcm;
    Engine &running = *engineSlot();
    if (!selectVoice(running, language))
        return pcm;
    const QByteArray utf8 = text.toUtf8();
    const espeak_ERROR result = running.espeak->synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                                      espeakCHARS_UTF8, nullptr, &pcm);
    if (result != EE_OK) {
        qCWarning(lcSpeech) << "espeak-ng could not synthesize, error" << int(result);
        return {};
    }
    return pcm;
}
