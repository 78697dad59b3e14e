// A pointer device for the Wayland tests: a client of the compositor that
// sends pointer input through the compositor's own protocol for virtual
// devices, so the input takes the compositor's path from a device on: its
// cursor, its focus, its routing to the surface under the pointer.
//
//   velbo-wlpointer wlr    wlroots' virtual pointer (sway)
//   velbo-wlpointer kwin   KWin's fake input (KWin must allow it)
//
// Connects to WAYLAND_DISPLAY, prints "ready" once the device exists, then
// reads commands on its standard input, one a line, and prints "done" once
// the compositor has taken each:
//
//   move X Y     the pointer to X, Y (compositor pixels from the top left)
//   press B      button B down (a Linux input code: 272 is the left button)
//   release B    button B up

#include <wayland-client.h>

#ifdef VELBO_WITH_FAKE_INPUT
#include "fake-input-client-protocol.h"
// The scanner's tables, compiled here as C++ (the project builds no C): after
// the header's declarations they are the ones it names. Their visibility
// attribute, meant for C, means nothing to a definition in C++.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
#include "fake-input-protocol.c"
#pragma GCC diagnostic pop
#endif

#include <ctime>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// wlroots' virtual pointer protocol, version 1: its interfaces as the
// scanner would write them (its description ships with wlroots' sources only).
extern const wl_interface virtualPointerInterface;

const wl_interface *virtualPointerTypes[] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, &wl_seat_interface, &virtualPointerInterface,
};

const wl_message virtualPointerRequests[] = {
    {"motion", "uff", virtualPointerTypes},   {"motion_absolute", "uuuuu", virtualPointerTypes},
    {"button", "uuu", virtualPointerTypes},   {"axis", "uuf", virtualPointerTypes},
    {"frame", "", virtualPointerTypes},       {"axis_source", "u", virtualPointerTypes},
    {"axis_stop", "uu", virtualPointerTypes}, {"axis_discrete", "uufi", virtualPointerTypes},
    {"destroy", "", virtualPointerTypes},
};

const wl_interface virtualPointerInterface = {
    "zwlr_virtual_pointer_v1", 1, 9, virtualPointerRequests, 0, nullptr,
};

const wl_message virtualPointerManagerRequests[] = {
    {"create_virtual_pointer", "?on", virtualPointerTypes + 5},
    {"destroy", "", virtualPointerTypes},
};

const wl_interface virtualPointerManagerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, virtualPointerManagerRequests, 0, nullptr,
};

enum VirtualPointerRequest : uint32_t { motionAbsolute = 1, button = 2, frame = 4 };

struct Globals
{
    wl_seat *seat = nullptr;
    wl_proxy *virtualPointerManager = nullptr;
#ifdef VELBO_WITH_FAKE_INPUT
    org_kde_kwin_fake_input *fakeInput = nullptr;
#endif
    // The output's size, for the absolute motion's extent.
    int32_t width = 0;
    int32_t height = 0;
};

void outputGeometry(void *, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *, const char *,
                    int32_t)
{
}

void outputMode(void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        globals->width = width;
        globals->height = height;
    }
}

void outputDone(void *, wl_output *)
{
}
void outputScale(void *, wl_output *, int32_t)
{
}
void outputText(void *, wl_output *, const char *)
{
}

const wl_output_listener outputListener = {outputGeometry, outputMode, outputDone, outputScale, outputText, outputText};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat) {
        globals->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto *output = static_cast<wl_output *>(wl_registry_bind(registry, name, &wl_output_interface, 1));
        wl_output_add_listener(output, &outputListener, globals);
    } else if (std::strcmp(interface, virtualPointerManagerInterface.name) == 0) {
        globals->virtualPointerManager =
            static_cast<wl_proxy *>(wl_registry_bind(registry, name, &virtualPointerManagerInterface, 1));
    }
#ifdef VELBO_WITH_FAKE_INPUT
    else if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
        // Version 3 brings absolute motion.
        globals->fakeInput = static_cast<org_kde_kwin_fake_input *>(
            wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 3));
    }
#endif
}

void globalRemove(void *, wl_registry *, uint32_t)
{
}

const wl_registry_listener registryListener = {global, globalRemove};

uint32_t nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// One device, whichever protocol makes it.
class Pointer
{
public:
    virtual ~Pointer() = default;
    virtual void move(int x, int y) = 0;
    virtual void button(uint32_t code, bool down) = 0;
};

class VirtualPointer final : public Pointer
{
public:
    explicit VirtualPointer(const Globals &globals)
        : m_globals(globals)
    {
        m_pointer = wl_proxy_marshal_flags(globals.virtualPointerManager, 0, &virtualPointerInterface, 1, 0,
                                           globals.seat, nullptr);
    }

    void move(int x, int y) override
    {
        wl_proxy_marshal_flags(m_pointer, motionAbsolute, nullptr, 1, 0, nowMs(), uint32_t(x), uint32_t(y),
                               uint32_t(m_globals.width), uint32_t(m_globals.height));
        wl_proxy_marshal_flags(m_pointer, frame, nullptr, 1, 0);
    }

    void button(uint32_t code, bool down) override
    {
        wl_proxy_marshal_flags(m_pointer, VirtualPointerRequest::button, nullptr, 1, 0, nowMs(), code,
                               uint32_t(down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED));
        wl_proxy_marshal_flags(m_pointer, frame, nullptr, 1, 0);
    }

private:
    const Globals &m_globals;
    wl_proxy *m_pointer = nullptr;
};

#ifdef VELBO_WITH_FAKE_INPUT
class FakeInput final : public Pointer
{
public:
    explicit FakeInput(org_kde_kwin_fake_input *fakeInput)
        : m_fakeInput(fakeInput)
    {
        org_kde_kwin_fake_input_authenticate(m_fakeInput, "velbo-wlpointer", "pointer input for tests");
    }

    void move(int x, int y) override
    {
        org_kde_kwin_fake_input_pointer_motion_absolute(m_fakeInput, wl_fixed_from_int(x), wl_fixed_from_int(y));
    }

    void button(uint32_t code, bool down) override
    {
        org_kde_kwin_fake_input_button(m_fakeInput, code,
                                       down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    }

private:
    org_kde_kwin_fake_input *m_fakeInput;
};
#endif

int fail(const char *why)
{
    std::fprintf(stderr, "velbo-wlpointer: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return fail("usage: velbo-wlpointer wlr|kwin");
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return fail("no Wayland display");
    Globals globals;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &globals);
    // The globals, then the outputs' modes.
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);

    std::unique_ptr<Pointer> pointer;
    if (std::strcmp(argv[1], "wlr") == 0) {
        if (!globals.virtualPointerManager)
            return fail("the compositor offers no virtual pointer");
        if (globals.width <= 0 || globals.height <= 0)
            return fail("no output");
        pointer = std::make_unique<VirtualPointer>(globals);
    }
#ifdef VELBO_WITH_FAKE_INPUT
    else if (std::strcmp(argv[1], "kwin") == 0) {
        if (!globals.fakeInput)
            return fail("the compositor offers no fake input");
        pointer = std::make_unique<FakeInput>(globals.fakeInput);
    }
#endif
    else {
        return fail("unknown protocol");
    }
    if (wl_display_roundtrip(display) < 0)
        return fail("the compositor refused the device");
    std::puts("ready");
    std::fflush(stdout);

    char line[128];
    while (std::fgets(line, sizeof line, stdin)) {
        int x = 0;
        int y = 0;
        unsigned code = 0;
        if (std::sscanf(line, "move %d %d", &x, &y) == 2)
            pointer->move(x, y);
        else if (std::sscanf(line, "press %u", &code) == 1)
            pointer->button(code, true);
        else if (std::sscanf(line, "release %u", &code) == 1)
            pointer->button(code, false);
        else
            return fail("unknown command");
        if (wl_display_roundtrip(display) < 0)
            return fail("the compositor closed the connection");
        std::puts("done");
        std::fflush(stdout);
    }
    pointer.reset();
    wl_display_disconnect(display);
    return 0;
}
