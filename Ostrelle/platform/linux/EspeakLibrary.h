#pragma once

#include <espeak-ng/speak_lib.h>

// The espeak-ng functions the synthesizer calls, looked up the first time
// speech starts. Linked, the library would pull its audio stack (PulseAudio,
// ALSA, libsndfile and its codecs) into every start of the application,
// which mostly never speaks.
struct EspeakLibrary
{
    decltype(&espeak_Initialize) initialize = nullptr;
    decltype(&espeak_SetSynthCallback) setSynthCallback = nullptr;
    decltype(&espeak_SetVoiceByProperties) setVoiceByProperties = nullptr;
    decltype(&espeak_Synth) synth = nullptr;
    decltype(&espeak_Cancel) cancel = nullptr;

    // Loads the system's library by its versioned name (as the dynamic
    // linker would have) once per process; null when it or one of the
    // functions is missing. The library stays loaded.
    static const EspeakLibrary *load();
};
