#pragma once

#include <QLoggingCategory>

// The platform layer's categories; their names are what QT_LOGGING_RULES select.
// Info and worse by default; debug only when the rules ask for it.
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)      // velbo.platform
Q_DECLARE_LOGGING_CATEGORY(lcHotKey)       // velbo.platform.hotkey
Q_DECLARE_LOGGING_CATEGORY(lcActivity)     // velbo.platform.activity
Q_DECLARE_LOGGING_CATEGORY(lcStack)        // velbo.platform.stacking
Q_DECLARE_LOGGING_CATEGORY(lcPointer)      // velbo.platform.pointer
Q_DECLARE_LOGGING_CATEGORY(lcSpeech)       // velbo.platform.speech
Q_DECLARE_LOGGING_CATEGORY(lcScreenReader) // velbo.platform.screenreader
Q_DECLARE_LOGGING_CATEGORY(lcPosition)     // velbo.platform.location
// The desktop's colour scheme keeps the name it had beside the windows.
Q_DECLARE_LOGGING_CATEGORY(lcColorScheme) // velbo.ui.palette
