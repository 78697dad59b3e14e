#pragma once

#include <optional>

class CommandLine;

// The process entry: one-shot tool modes first, then the application.
namespace EntryPoint {

int main(int argc, char **argv);

// The art tools that end the process before the application exists; returns
// the exit status when one ran, nothing otherwise. Needs a QGuiApplication.
std::optional<int> runArtTool(const CommandLine &commandLine);

// Whether the command line asks for an art tool (decided before any Qt
// application object exists, to choose the offscreen platform).
bool wantsArtTool(const CommandLine &commandLine);

} // namespace EntryPoint
