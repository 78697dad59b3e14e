#pragma once

#include "Binding.h"
#include "Defaults.h"
#include "SettingsActions.h"

class DepartureStore;
class OverlayController;

// The settings view's record as the shell fills it on every opening: the
// board's size, edge and vehicles go to the overlay (stored, then laid out or
// ticked), the rows to the store, the taskbar icon to `showsInTaskbar`. The
// overlay and the store must outlive the record.
namespace AppSettings {

SettingsActions actions(OverlayController &overlay, DepartureStore &store, Defaults defaults,
                        Binding<bool> showsInTaskbar);

} // namespace AppSettings
