/*
 * Defines the category, with debug messages off unless logging rules enable them.
 */
#include "FileLog.h"

Q_LOGGING_CATEGORY(lcFiles, "velbo.data.files", QtInfoMsg)
