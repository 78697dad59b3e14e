/*
 * Defines the media log category; debug lines stay silent unless enabled.
 */
#include "MediaLog.h"

Q_LOGGING_CATEGORY(lcMedia, "velbo.media", QtWarningMsg)
