#pragma once

#include "DataTools.h"
#include "LaunchOptions.h"

#include <optional>

// The process entry: one-shot tool modes first, then the application.
namespace EntryPoint {

int main(int argc, char **argv);

// The art tools that end the process before the application exists; returns
// the exit status when one ran (1 when it could not write everything),
// nothing otherwise. Needs a QGuiApplication.
std::optional<int> runArtTool(const LaunchOptions &launch);

// The data tools the launch asks for.
DataTools::Queue dataTools(const LaunchOptions &launch);

} // namespace EntryPoint
