/*
 * Defines the logging categories that the header declares, each with its rule name and QtInfoMsg
 * as its lowest default level, so debug lines stay silent until a logging rule enables them.
 */
#include "PlatformLog.h"

Q_LOGGING_CATEGORY(lcDesktop, "velbo.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHotKey, "velbo.platform.hotkey", QtInfoMsg)
Q_LOGGING_CATEGORY(lcActivity, "velbo.platform.activity", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStack, "velbo.platform.stacking", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPointer, "velbo.platform.pointer", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSpeech, "velbo.platform.speech", QtInfoMsg)
Q_LOGGING_CATEGORY(lcScreenReader, "velbo.platform.screenreader", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPosition, "velbo.platform.location", QtInfoMsg)
Q_LOGGING_CATEGORY(lcColorScheme, "velbo.ui.palette", QtInfoMsg)
