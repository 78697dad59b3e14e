#pragma once

#include <QString>

#include <memory>

class CrashClient;
class Defaults;

// Starts the crash-report client once per launch, only in a packaged build
// (never in a bare build run from the build tree) and only when the build
// names an endpoint. A packaged start also drops the unused
// "sendCrashReports" setting.
namespace CrashReports {

inline constexpr const char *testMessage = "Velbo Quay test report";

// The client, or null when none runs. `defaults` is the standard domain.
std::unique_ptr<CrashClient> start(Defaults &defaults, bool bareBuild, const QString &endpoint, const QString &key);

// start() with the build's settings and this process's domain.
std::unique_ptr<CrashClient> start();

// --ravlo-test: one test message, flushed for at most 5 s. Null client: nothing.
void sendTestReport(CrashClient *client);

// Earlier runs' reports, sent once the board is up. Null client: nothing.
void sendQueue(CrashClient *client);

} // namespace CrashReports
