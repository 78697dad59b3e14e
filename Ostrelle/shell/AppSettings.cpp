/*
 * Fills the record of getters, setters and callbacks through which the settings view works on the
 * overlay and the store. Getters ask the live object at each call. Setters change the object
 * first, and those that also store a setting do so before the board is laid out or ticked.
 */
#include "AppSettings.h"

#include "DepartureStore.h"
#include "OverlayController.h"
#include "Settings.h"

namespace AppSettings {

SettingsActions actions(OverlayController &overlay, DepartureStore &store, Defaults defaults,
                        Binding<bool> showsInTaskbar)
{
    // The record lives in the settings view, which the shell destroys before
    // the overlay and the store.
    OverlayController *o = &overlay;
    DepartureStore *s = &store;
    SettingsActions a;
    // Each storing setter keeps its own copy of defaults, which mutable makes non-const inside the
    // lambda.
    a.boardSize = {[o] { return o->boardSize(); },
                   [o, defaults](int index) mutable {
                       o->setBoardSize(index);
                       // Stores the size read back from the overlay, not the index, so the setting
                       // matches what the overlay actually holds.
                       Settings::boardSize.write(defaults, o->boardSize());
                       o->layout();
                   }};
    a.runsOnScreenEdge = {[o] { return o->runsOnScreenEdge(); },
                          [o, defaults](bool onEdge) mutable {
                              o->setRunsOnScreenEdge(onEdge);
                              Settings::runsOnScreenEdge.write(defaults, onEdge);
                              o->layout();
                          }};
    a.showsInTaskbar = std::move(showsInTaskbar);
    a.boardRows = {[s] { return s->rowCount(); }, [s](int rows) { s->setRowCount(rows); }};
    a.showsVehicles = {[o] { return o->showsVehicles(); },
                       [o, defaults](bool shows) mutable {
                           o->setShowsVehicles(shows);
                           Settings::showsVehicles.write(defaults, shows);
                           // Only hiding fades out the runs under way; the tick follows either
                           // way, once the new state is set.
                           if (!shows)
                               o->fadeOutRuns();
                           o->tick();
                       }};
    a.staysOnDesktop = {[o] { return o->staysOnDesktop(); }, [o](bool onDesktop) { o->setStaysOnDesktop(onDesktop); }};
    // Read once, when the record is built: a later move of the board does not change it.
    a.isBoardMoved = overlay.customBoardOrigin().has_value();
    a.resetBoardPosition = [o] { o->resetBoardPosition(); };
    // With context as the receiver, Qt drops the connection once that object is destroyed, so
    // changed is not called after it.
    a.watchBoardSize = [o](QObject *context, std::function<void()> changed) {
        QObject::connect(o, &OverlayController::boardSizeChanged, context,
                         [changed = std::move(changed)] { changed(); });
    };
    return a;
}

} // namespace AppSettings
