#include "ShellLog.h"

Q_LOGGING_CATEGORY(lcInstance, "velbo.shell.instance")
Q_LOGGING_CATEGORY(lcUpdates, "velbo.shell.updates")
Q_LOGGING_CATEGORY(lcRelocation, "velbo.shell.relocation")
Q_LOGGING_CATEGORY(lcCrash, "velbo.shell.crash")
