#include "PlatformLog.h"

Q_LOGGING_CATEGORY(lcDesktop, "velbo.platform")
Q_LOGGING_CATEGORY(lcHotKey, "velbo.platform.hotkey")
Q_LOGGING_CATEGORY(lcActivity, "velbo.platform.activity")
Q_LOGGING_CATEGORY(lcStack, "velbo.platform.stacking")
Q_LOGGING_CATEGORY(lcPointer, "velbo.platform.pointer")
Q_LOGGING_CATEGORY(lcSpeech, "velbo.platform.speech")
Q_LOGGING_CATEGORY(lcScreenReader, "velbo.platform.screenreader")
Q_LOGGING_CATEGORY(lcPosition, "velbo.platform.location")
Q_LOGGING_CATEGORY(lcColorScheme, "velbo.ui.palette")
