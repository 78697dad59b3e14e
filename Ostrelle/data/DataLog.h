#pragma once

#include <QLoggingCategory>

// The data area's categories; their names are what QT_LOGGING_RULES select.
// Info and worse by default; debug only when the rules ask for it.
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // velbo.data.settings
Q_DECLARE_LOGGING_CATEGORY(lcLanguage) // velbo.data.language
Q_DECLARE_LOGGING_CATEGORY(lcService)  // velbo.data.service
Q_DECLARE_LOGGING_CATEGORY(lcStore)    // velbo.data.store
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)  // velbo.data.network
