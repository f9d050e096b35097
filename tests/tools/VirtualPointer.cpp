// A pointer device for a wlroots compositor without input devices (headless sway): made over
// the virtual-pointer protocol, it gives the seat its pointer, so that the clients get one
// and the compositor's own pointer (swaymsg seat cursor) reaches them. Prints "ready" once
// the device exists and holds it until its standard input closes; moves it by the amounts
// given there (a drag the compositor runs follows a device's motion only).

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

struct Globals {
    wl_seat *seat = nullptr;
    zwlr_virtual_pointer_manager_v1 *manager = nullptr;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *g = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
        g->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        g->manager = static_cast<zwlr_virtual_pointer_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void globalRemove(void *, wl_registry *, uint32_t) {}

const wl_registry_listener kRegistry = {global, globalRemove};

} // namespace

int main()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 1;
    }
    Globals g;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &g);
    wl_display_roundtrip(display);
    if (!g.manager) {
        std::fprintf(stderr, "virtual_pointer: the compositor has no virtual pointers\n");
        return 1;
    }
    zwlr_virtual_pointer_v1 *pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g.manager, g.seat);
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    // "move DX DY": a motion by that much, as a mouse makes it; answered "ok" once the
    // compositor has it.
    char line[128];
    while (std::fgets(line, sizeof line, stdin)) {
        double dx = 0, dy = 0;
        if (std::sscanf(line, "move %lf %lf", &dx, &dy) == 2) {
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const uint32_t ms = uint32_t(now.tv_sec * 1000 + now.tv_nsec / 1000000);
            zwlr_virtual_pointer_v1_motion(pointer, ms, wl_fixed_from_double(dx),
                                           wl_fixed_from_double(dy));
            zwlr_virtual_pointer_v1_frame(pointer);
            wl_display_roundtrip(display);
            std::printf("ok\n");
            std::fflush(stdout);
        }
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
