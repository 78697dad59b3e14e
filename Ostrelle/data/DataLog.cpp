#include "DataLog.h"

Q_LOGGING_CATEGORY(lcSettings, "velbo.data.settings")
Q_LOGGING_CATEGORY(lcLanguage, "velbo.data.language")
Q_LOGGING_CATEGORY(lcService, "velbo.data.service")
Q_LOGGING_CATEGORY(lcStore, "velbo.data.store")
Q_LOGGING_CATEGORY(lcNetwork, "velbo.data.network")
