/*
 * Holds the one definition behind each logging category the header declares, so every source that
 * logs shares it.
 */
#include "ShellLog.h"

Q_LOGGING_CATEGORY(lcInstance, "velbo.shell.instance", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUpdates, "velbo.shell.updates", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRelocation, "velbo.shell.relocation", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCrash, "velbo.shell.crash", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLaunch, "velbo.shell.launch", QtInfoMsg)
