/*
 * Holds the one definition of each logging category; a second elsewhere would break linking.
 */
#include "DataLog.h"

Q_LOGGING_CATEGORY(lcSettings, "velbo.data.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLanguage, "velbo.data.language", QtInfoMsg)
Q_LOGGING_CATEGORY(lcService, "velbo.data.service", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "velbo.data.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "velbo.data.network", QtInfoMsg)
