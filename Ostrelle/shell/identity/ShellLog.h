#pragma once

#include <QLoggingCategory>

// The shell's categories; their names are what QT_LOGGING_RULES select.
// Info and worse by default; debug only when the rules ask for it.
Q_DECLARE_LOGGING_CATEGORY(lcInstance)   // velbo.shell.instance
Q_DECLARE_LOGGING_CATEGORY(lcUpdates)    // velbo.shell.updates
Q_DECLARE_LOGGING_CATEGORY(lcRelocation) // velbo.shell.relocation
Q_DECLARE_LOGGING_CATEGORY(lcCrash)      // velbo.shell.crash
Q_DECLARE_LOGGING_CATEGORY(lcLaunch)     // velbo.shell.launch
