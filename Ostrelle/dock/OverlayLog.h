#pragma once

#include <QLoggingCategory>

// The board's window and its controller: velbo.overlay, warnings and worse
// unless QT_LOGGING_RULES asks for more.
Q_DECLARE_LOGGING_CATEGORY(lcOverlay)
