#pragma once

#include <QString>

#include <memory>

// Speaks text aloud in one of the application's two languages. Utterances
// queue behind each other until stop() drops them all.
class SpeechSynthesizer
{
public:
    enum class Language { czech, english };

    virtual ~SpeechSynthesizer() = default;

    // The system's voice, speaking to the audio output.
    static std::unique_ptr<SpeechSynthesizer> createNative();

    // Queues `text` behind whatever is being spoken. Never blocks the caller
    // on the audio output.
    virtual void speak(const QString &text, Language language) = 0;
    // Stops at once what is being said, and drops what waits.
    virtual void stop() = 0;
};
