#pragma once

#include "StoreFixture.h"

#include "DockProbe.h"
#include "OverlayController.h"
#include "X11DesktopInfo.h"

#include <QByteArray>

#include <chrono>
#include <memory>

// The board as the application runs it, on a test's own X server: the
// platform's shaper, stacking and pointer watch with the real clock, the
// desktop read over connections of its own (the probe samples every 50 ms)
// and a store of fakes. Started by the test; the controller goes first.
struct X11Board
{
    explicit X11Board(const QByteArray &display)
    {
        X11DesktopInfo::Options options;
        options.displayName = display;
        rig = std::make_unique<StoreFixture::Rig>();
        DepartureStore &store = rig->make();
        desktop = std::make_unique<X11DesktopInfo>(options);
        probe = std::make_unique<DockProbe>(std::make_unique<X11DesktopInfo>(options), std::chrono::milliseconds(50));
        OverlayController::Services services;
        services.desktop = desktop.get();
        services.defaults = rig->defaults();
        overlay = std::make_unique<OverlayController>(store, *probe, std::move(services));
    }

    std::unique_ptr<StoreFixture::Rig> rig;
    std::unique_ptr<X11DesktopInfo> desktop;
    std::unique_ptr<DockProbe> probe;
    std::unique_ptr<OverlayController> overlay;
};
