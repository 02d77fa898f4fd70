// Starts the program on the current X display and times, from the exec:
//   - its tray icon docked and shown in the tray (the XEmbed icon reparented away from the
//     root window, then mapped),
//   - the region shortcut answered (the key pressed through XTEST every few milliseconds
//     until a full-screen override-redirect window, the overlay, maps);
// then, with --overlays N, opens and closes N overlays the same way; and prints the
// program's resident memory at the moments asked for. With --no-shortcut it stops after the
// tray and the memory (a program without the shortcut, such as a peer's tray daemon).
//   startup_probe [--idle-rss SECONDS] [--overlays N] [--watch SECONDS] [--no-shortcut] -- program args…
// Two more modes time a trigger to an overlay mapped (a full-screen override-redirect window):
//   startup_probe --press-to-map             the region shortcut, pressed once, to a program
//                                            already running (again after 2 s if unanswered:
//                                            the time counts from the press that answered);
//                                            the overlay is left open
//   startup_probe --exec-to-map N -- cmd…    N execs of a command that shows its own overlay
// Output lines: "tray_ms N", "hotkey_ms N", "rss_kb <label> N", "map_ms N".
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

xcb_connection_t *connection;
xcb_screen_t *screen;
xcb_key_symbols_t *symbols;
Clock::time_point started;

long millisSinceStart() { return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count()); }

xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

xcb_keycode_t keycode(xcb_keysym_t keysym)
{
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    return code;
}

void key(xcb_keycode_t code, bool press)
{
    xcb_test_fake_input(connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// Alt+Super+P (the region shortcut), or Escape.
void pressRegionShortcut()
{
    const xcb_keycode_t alt = keycode(XK_Alt_L), super = keycode(XK_Super_L), p = keycode(XK_p);
    key(alt, true), key(super, true), key(p, true), key(p, false), key(super, false), key(alt, false);
    xcb_flush(connection);
}
void pressEscape()
{
    const xcb_keycode_t escape = keycode(XK_Escape);
    key(escape, true), key(escape, false);
    xcb_flush(connection);
}

bool hasProperty(xcb_window_t window, xcb_atom_t property)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 1), nullptr);
    const bool found = reply && reply->type != XCB_ATOM_NONE;
    std::free(reply);
    return found;
}

bool coversScreen(xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool overrideRedirect = attributes && attributes->override_redirect;
    std::free(attributes);
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const bool full = geometry && geometry->width == screen->width_in_pixels && geometry->height == screen->height_in_pixels;
    std::free(geometry);
    return overrideRedirect && full;
}

long residentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Waits for the next event, up to `timeoutMs`; null when none came.
xcb_generic_event_t *nextEvent(int timeoutMs)
{
    if (xcb_generic_event_t *event = xcb_poll_for_event(connection))
        return event;
    pollfd wait {xcb_get_file_descriptor(connection), POLLIN, 0};
    ::poll(&wait, 1, timeoutMs);
    return xcb_poll_for_event(connection);
}

// Calls `trigger` every `everyMs` (never when `everyMs` is 0, after the first call) until a
// full-screen override-redirect window maps; the window that mapped and the milliseconds
// from the last trigger to the map.
struct Mapped {
    xcb_window_t window;
    long sinceTriggerMs;
};
std::optional<Mapped> awaitMap(const std::function<void()> &trigger, int everyMs, int limitMs)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(limitMs);
    Clock::time_point nextPress = Clock::now(), lastPress = nextPress;
    bool triggered = false;
    while (Clock::now() < until) {
        if (!triggered || (everyMs > 0 && Clock::now() >= nextPress)) {
            lastPress = Clock::now();
            trigger();
            triggered = true;
            nextPress = lastPress + std::chrono::milliseconds(everyMs);
        }
        xcb_generic_event_t *event = nextEvent(2);
        if (!event)
            continue;
        std::optional<xcb_window_t> mapped;
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            if (map->event == screen->root && coversScreen(map->window))
                mapped = map->window;
        }
        std::free(event);
        if (mapped)
            return Mapped {*mapped, long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastPress).count())};
    }
    return std::nullopt;
}

// Presses the shortcut every `everyMs` until the overlay maps; the window that mapped.
std::optional<xcb_window_t> awaitOverlay(int everyMs, int limitMs)
{
    const std::optional<Mapped> mapped = awaitMap(pressRegionShortcut, everyMs, limitMs);
    return mapped ? std::optional(mapped->window) : std::nullopt;
}

bool awaitUnmap(xcb_window_t window, int limitMs)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(limitMs);
    pressEscape();
    Clock::time_point nextPress = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < until) {
        if (Clock::now() >= nextPress) {
            pressEscape();
            nextPress = Clock::now() + std::chrono::milliseconds(500);
        }
        xcb_generic_event_t *event = nextEvent(5);
        if (!event)
            continue;
        const bool gone = (event->response_type & 0x7f) == XCB_UNMAP_NOTIFY
            && reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window == window;
        std::free(event);
        if (gone)
            return true;
    }
    return false;
}

pid_t spawn(char **command)
{
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(command[0], command);
        std::_Exit(127);
    }
    return pid;
}

// Waits up to `limitMs` for a child to end, then ends it.
void reap(pid_t pid, int limitMs)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(limitMs);
    while (Clock::now() < until) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// --press-to-map: the region shortcut to the overlay mapped, which stays open for the caller
// to close once the program has drawn it.
int timePress()
{
    const std::optional<Mapped> mapped = awaitMap(pressRegionShortcut, 2000, 30'000);
    std::printf("map_ms %ld\n", mapped ? mapped->sinceTriggerMs : -1L);
    return mapped ? 0 : 1;
}

// --exec-to-map: `runs` execs of the command, each timed to its overlay and closed.
int timeExecs(int runs, char **command)
{
    for (int run = 0; run < runs; ++run) {
        pid_t child = -1;
        const std::optional<Mapped> mapped = awaitMap([&] { child = spawn(command); }, 0, 30'000);
        std::printf("map_ms %ld\n", mapped ? mapped->sinceTriggerMs : -1L);
        std::fflush(stdout);
        const bool closed = mapped && awaitUnmap(mapped->window, 10'000);
        reap(child, 10'000);
        if (!closed)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    int idleSeconds = 0, overlays = 0, watchSeconds = 0, execRuns = 0;
    bool shortcut = true, press = false;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!std::strcmp(argv[i], "--no-shortcut")) {
            shortcut = false;
            continue;
        }
        if (!std::strcmp(argv[i], "--press-to-map")) {
            press = true;
            continue;
        }
        if (i + 1 >= argc)
            break;
        if (!std::strcmp(argv[i], "--exec-to-map"))
            execRuns = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--idle-rss"))
            idleSeconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--overlays"))
            overlays = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--watch"))
            watchSeconds = std::atoi(argv[++i]);
    }
    if (i + 1 >= argc && !press) {
        std::fprintf(stderr, "uso: startup_probe [--idle-rss S] [--overlays N] [--watch S] [--no-shortcut] -- programa args…\n"
                             "     startup_probe --press-to-map\n"
                             "     startup_probe --exec-to-map N -- comando args…\n");
        return 2;
    }
    char **command = i + 1 < argc ? argv + i + 1 : nullptr;

    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startup_probe: sem conexão com o X\n");
        return 2;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    symbols = xcb_key_symbols_alloc(connection);
    const xcb_atom_t xembedInfo = atom("_XEMBED_INFO");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    if (press || execRuns > 0) {
        const int status = press ? timePress() : timeExecs(execRuns, command);
        xcb_key_symbols_free(symbols);
        xcb_disconnect(connection);
        return status;
    }

    started = Clock::now();
    const pid_t pid = spawn(command);

    // The tray icon: reparented away from the root, then mapped in the tray.
    long trayMs = -1;
    std::optional<xcb_window_t> icon;
    const Clock::time_point trayLimit = started + std::chrono::seconds(30);
    while (trayMs < 0 && Clock::now() < trayLimit) {
        xcb_generic_event_t *event = nextEvent(5);
        if (!event)
            continue;
        const int type = event->response_type & 0x7f;
        if (type == XCB_REPARENT_NOTIFY && !icon) {
            auto *reparent = reinterpret_cast<xcb_reparent_notify_event_t *>(event);
            if (reparent->parent != screen->root && hasProperty(reparent->window, xembedInfo)) {
                icon = reparent->window;
                const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(connection, *icon, XCB_CW_EVENT_MASK, &structure);
                xcb_flush(connection);
                xcb_get_window_attributes_reply_t *attributes =
                    xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, *icon), nullptr);
                if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                    trayMs = millisSinceStart();
                std::free(attributes);
            }
        } else if (type == XCB_MAP_NOTIFY && icon && reinterpret_cast<xcb_map_notify_event_t *>(event)->window == *icon) {
            trayMs = millisSinceStart();
        }
        std::free(event);
    }
    std::printf("tray_ms %ld\n", trayMs);

    int status = 0;
    if (idleSeconds > 0) {
        std::this_thread::sleep_until(started + std::chrono::seconds(idleSeconds));
        std::printf("rss_kb idle_%ds %ld\n", idleSeconds, residentKb(pid));
    }

    const std::optional<xcb_window_t> first = shortcut ? awaitOverlay(5, 30'000) : std::nullopt;
    if (shortcut) {
        if (first)
            std::printf("hotkey_ms %ld\n", millisSinceStart());
        else
            status = 1, std::printf("hotkey_ms -1\n");
    }
    if (first && !awaitUnmap(*first, 10'000))
        status = 1;
    for (int n = 1; shortcut && n < overlays && status == 0; ++n) {
        const std::optional<xcb_window_t> overlay = awaitOverlay(2000, 30'000);
        if (!overlay || !awaitUnmap(*overlay, 10'000))
            status = 1;
    }
    if (overlays > 0)
        std::printf("rss_kb after_%d_overlays %ld\n", overlays, residentKb(pid));
    const Clock::time_point watchStart = Clock::now();
    for (int second = 10; second <= watchSeconds; second += 10) {
        std::this_thread::sleep_until(watchStart + std::chrono::seconds(second));
        std::printf("rss_kb after_%d_overlays_plus_%ds %ld\n", overlays, second, residentKb(pid));
    }
    std::fflush(stdout);

    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(connection);
    return status;
}
