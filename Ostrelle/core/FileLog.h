#pragma once

#include <QLoggingCategory>

// The safe file writes' category (SafeFile, and the pictures written through
// it), apart from the data area's so that it goes wherever SafeFile goes.
Q_DECLARE_LOGGING_CATEGORY(lcFiles) // velbo.data.files
