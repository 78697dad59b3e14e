#pragma once

#include "SpeechSynthesizer.h"

#include <QByteArray>
#include <QString>

// Speech through libespeak-ng, with the voice chosen by language ("cs" or
// "en-gb"). The library keeps one engine per process, so the first
// synthesizer made fixes its output for the life of the process: to the audio
// output, played on espeak-ng's own thread, or into buffers on the calling
// thread (for tests). A synthesizer that asks for the other output than the
// engine has is not ready and stays silent. Main thread only.
class EspeakSynthesizer final : public SpeechSynthesizer
{
public:
    enum class Output { audio, buffer };

    explicit EspeakSynthesizer(Output output = Output::audio);
    ~EspeakSynthesizer() override;

    EspeakSynthesizer(const EspeakSynthesizer &) = delete;
    EspeakSynthesizer &operator=(const EspeakSynthesizer &) = delete;

    Output output() const { return m_output; }
    // The engine started with this output and its voice data was found.
    bool isReady() const;
    // Samples per second of the PCM that synthesize() returns; 0 when not ready.
    int sampleRate() const;

    // Audio output: queued on espeak-ng's thread. Buffer output: synthesized at
    // once and appended to captured().
    void speak(const QString &text, Language language) override;
    void stop() override;

    // The text as 16-bit signed mono PCM in the machine's byte order, made on
    // the calling thread. Empty for an empty text, without the language's
    // voice, or when the engine plays to the audio output.
    QByteArray synthesize(const QString &text, Language language);

    // Buffer output: everything speak() has produced so far.
    const QByteArray &captured() const { return m_captured; }

private:
    Output m_output;
    QByteArray m_captured;
};
