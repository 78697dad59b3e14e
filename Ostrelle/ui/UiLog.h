#pragma once

#include <QLoggingCategory>

// The windows' categories (picker, settings, onboarding and the ground they
// share); their names are what QT_LOGGING_RULES select. Info and worse by
// default; debug only when the rules ask for it.
Q_DECLARE_LOGGING_CATEGORY(lcPicker)    // velbo.ui.picker
Q_DECLARE_LOGGING_CATEGORY(lcResources) // velbo.ui.resources
