/*
 * Holds the one definition behind the lcOverlay declaration its header shares.
 */
#include "OverlayLog.h"

Q_LOGGING_CATEGORY(lcOverlay, "velbo.overlay", QtWarningMsg)
