#pragma once

#include "Binding.h"
#include "BoardContent.h"
#include "FakeClock.h"
#include "PickerFixture.h"
#include "WelcomeInputs.h"

// The onboarding as still pictures (no slides, trams standing) on a
// simulated clock, its picker over a fake service, its board settings fixed
// and their writes dropped: for pictures and fits. `installed` adds the
// login row, the ready step's longest form.
inline WelcomeInputs stillWelcomeInputs(int step, FakeClock &clock, FakePickerService &service, bool installed)
{
    WelcomeInputs inputs;
    inputs.board = [] { return BoardContent(QStringLiteral("Anděl"), std::nullopt, {}, {}, {}, 4); };
    inputs.boardSizeNames = {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")};
    inputs.boardSize = Binding<int>{[] { return 1; }, [](int) {}};
    inputs.boardRows = Binding<int>{[] { return 4; }, [](int) {}};
    if (installed) {
        inputs.opensAtLogin = true;
        inputs.setOpensAtLogin = [](bool) {};
    }
    inputs.animates = false;
    inputs.step = step;
    inputs.clock = &clock;
    inputs.resourceFolder = QStringLiteral(VELBO_SOURCE_DIR "/Resources");
    inputs.pickerServices = [&clock, &service] { return pickerServices(clock, service); };
    return inputs;
}
