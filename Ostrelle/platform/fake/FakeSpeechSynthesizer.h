/*
 * Appends each speak() and stop() to one list, so a test can compare the whole sequence, order
 * included, with the calls it expects.
 */
#pragma once

#include "SpeechSynthesizer.h"

#include <QList>
#include <QString>

// Records what it is asked to do, in order, and says nothing.
class FakeSpeechSynthesizer final : public SpeechSynthesizer
{
public:
    struct Call
    {
        enum class Kind { speak, stop };

        Kind kind = Kind::speak;
        QString text;
        Language language = Language::english;

        static Call speaking(const QString &text, Language language) { return {Kind::speak, text, language}; }
        // Text and language are fixed here because equality compares all three fields; any two
        // stops therefore match.
        static Call stopping() { return {Kind::stop, {}, Language::english}; }

        bool operator==(const Call &) const = default;
    };

    void speak(const QString &text, Language language) override { calls.append(Call::speaking(text, language)); }
    void stop() override { calls.append(Call::stopping()); }

    QList<Call> calls;
};
