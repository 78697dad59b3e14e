/*
 * Defines the two logging categories that the header only declares.
 */
#include "UiLog.h"

Q_LOGGING_CATEGORY(lcPicker, "velbo.ui.picker", QtInfoMsg)
Q_LOGGING_CATEGORY(lcResources, "velbo.ui.resources", QtInfoMsg)
