#pragma once

#include "Clock.h"
#include "VehicleTheme.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class DepartureStore;
class VehicleRuns;

// Vehicles on demand: the test vehicles of the parade (sent back as delayed
// when asked), and early vehicles that close up on the one in front.
class TestVehicles
{
public:
    TestVehicles(VehicleRuns &runs, DepartureStore &store, Clock &clock);
    ~TestVehicles();
    TestVehicles(const TestVehicles &) = delete;
    TestVehicles &operator=(const TestVehicles &) = delete;

    // See OverlayController::spawnTestTram.
    void spawnTestTram(bool backsOut, const std::optional<QString> &family, const std::optional<VehicleTheme> &theme,
                       const std::optional<QDateTime> &due);
    void sendEarlyVehicle();
    // A vehicle spawned to back out has started its run: once it stands a
    // while it is sent back.
    void planSendBack(const QString &id);

    static const QStringList &parade();
    static bool isChristmasSeason(const QDateTime &now);

private:
    VehicleRuns &m_runs;
    DepartureStore &m_store;
    Clock &m_clock;
    int m_testIndex = 0;
    std::optional<QString> m_lastEarlyFamily;
    std::vector<std::unique_ptr<Clock::Timer>> m_sendBacks;
};
