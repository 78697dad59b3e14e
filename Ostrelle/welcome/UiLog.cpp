/*
 * Defines logging categories that can be switched on or off by name.
 */
#include "UiLog.h"

Q_LOGGING_CATEGORY(lcPicker, "velbo.ui.picker")
Q_LOGGING_CATEGORY(lcPalette, "velbo.ui.palette")
Q_LOGGING_CATEGORY(lcResources, "velbo.ui.resources")
