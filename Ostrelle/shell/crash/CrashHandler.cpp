#include "CrashHandler.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <execinfo.h>
#include <unistd.h>

namespace CrashHandler {
namespace {

constexpr std::array fatalSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t headerCapacity = 512;
constexpr int maxFrames = 64;

// Everything the handler reads, prepared before any signal can come.
int reportFd = -1;
char header[headerCapacity];
size_t headerLength = 0;
bool isInstalled = false;

void writeAll(const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(reportFd, data, length);
        if (n <= 0)
            return;
        data += n;
        length -= size_t(n);
    }
}

void writeText(const char *text)
{
    writeAll(text, std::strlen(text));
}

// Decimal digits without the locale or the heap.
void writeNumber(long long value)
{
    char digits[24];
    size_t i = sizeof digits;
    const bool negative = value < 0;
    unsigned long long v =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[--i] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 && i > 1);
    if (negative)
        digits[--i] = '-';
    writeAll(digits + i, sizeof digits - i);
}

void onFatalSignal(int signal)
{
    writeText("signal=");
    writeNumber(signal);
    writeText("\ntime=");
    writeNumber(static_cast<long long>(::time(nullptr)));
    writeText("\n");
    writeAll(header, headerLength);
    writeText("backtrace:\n");
    void *frames[maxFrames];
    const int count = ::backtrace(frames, maxFrames);
    ::backtrace_symbols_fd(frames, count, reportFd);
    writeText("end\n");
    ::fsync(reportFd);
    // SA_RESETHAND put the default action back: the signal ends the process
    // as it would have without us (a core dump where one is wanted).
    ::raise(signal);
}

} // namespace

bool install(int fd, const QByteArray &text)
{
    if (fd < 0 || isInstalled)
        return false;
    reportFd = fd;
    headerLength = std::min(size_t(text.size()), headerCapacity);
    std::memcpy(header, text.constData(), headerLength);

    // backtrace() loads libgcc on its first call: never inside the handler.
    void *warmUp[1];
    ::backtrace(warmUp, 1);

    // A stack overflow leaves no stack to run on: the handler gets its own.
    static const size_t stackSize = std::max<size_t>(SIGSTKSZ, 64 * 1024);
    static void *stackMemory = std::malloc(stackSize);
    if (!stackMemory)
        return false;
    stack_t stack{};
    stack.ss_sp = stackMemory;
    stack.ss_size = stackSize;
    if (::sigaltstack(&stack, nullptr) != 0)
        return false;

    struct sigaction action
    {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals) {
        if (::sigaction(signal, &action, nullptr) != 0)
            return false;
    }
    isInstalled = true;
    return true;
}

bool installed()
{
    return isInstalled;
}

} // namespace CrashHandler
