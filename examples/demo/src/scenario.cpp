#include <demo/scenario.h>

#include <demo/escape.h>
#include <demo/host.h>

#include "plot.h"

#include <winsys/png.h>
#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace demo {
namespace {

constexpr DWORD kEventGap = 16;       // ms between two injected events
constexpr DWORD kGesturePause = 1000; // longer than a double click

struct Transcript {
    FILE* out = stdout;
    int notifications = 0;
    uint64_t steps = 0;
    int64_t step_sum = 0;
    double exact_from = 0; // the odometer's exact length as the gesture began
    std::vector<PickRecord> picks;
};

const char* describe(WORD code) {
    switch (code) {
    case 9999:
        return "type 1, fired on release";
    case 8998:
        return "type 2, fired on press";
    case 8997:
        return "type 3, fired on press";
    case 9996:
        return "type 4, fired on release";
    case 8995:
        return "type 5, fired on press";
    }
    return "unknown code";
}

void on_event(const HostEvent& e, void* context) {
    auto& t = *static_cast<Transcript*>(context);
    switch (e.kind) {
    case HostEvent::Command:
        ++t.notifications;
        std::fprintf(t.out, "  WM_COMMAND id=%u code=%u (%s)\n", e.id, e.code, describe(e.code));
        break;
    case HostEvent::DragEnd:
        ++t.notifications;
        std::fprintf(t.out, "  WM_USER+299 end of group drag\n");
        break;
    case HostEvent::Step:
        ++t.steps;
        t.step_sum += e.length;
        break;
    case HostEvent::Pick:
        ++t.notifications;
        if (e.window == GetDesktopWindow())
            std::fprintf(t.out, "  WM_USER+1 pick: window 0x%04X, the desktop\n", e.window);
        else
            std::fprintf(t.out, "  WM_USER+1 pick: window 0x%04X \"%s\"\n", e.window,
                         escaped(e.title).c_str());
        if (e.pick) {
            const PickRecord& p = *e.pick;
            std::fprintf(t.out,
                         "    pick %zu at %lu ms: class %s, (%d, %d)-(%d, %d), clicked at (%d, "
                         "%d)\n",
                         t.picks.size() + 1, static_cast<unsigned long>(p.time),
                         escaped(p.class_name).c_str(), p.rect.left, p.rect.top, p.rect.right,
                         p.rect.bottom, p.point.x, p.point.y);
            t.picks.push_back(p);
        }
        break;
    }
}

class Script {
  public:
    Script(Transcript& t, std::string out_dir) : t_(t), out_dir_(std::move(out_dir)) {}

    void section(const char* title) { std::fprintf(t_.out, "== %s\n", title); }

    void begin(const char* what) {
        wsim_advance_time(kGesturePause);
        t_.notifications = 0;
        t_.steps = 0;
        t_.step_sum = 0;
        t_.exact_from = host_odometer().exact;
        std::fprintf(t_.out, "> %s\n", what);
    }

    void end() {
        if (t_.notifications == 0) std::fprintf(t_.out, "  (no notification)\n");
        if (t_.steps > 0)
            std::fprintf(t_.out, "  steps: %" PRIu64 " reports, %" PRId64 " px\n", t_.steps,
                         t_.step_sum);
        const Odometer& odo = host_odometer();
        const double exact = odo.exact - t_.exact_from;
        if (exact > 0)
            std::fprintf(t_.out, "  exact path: %.1f px (%.1f cm at %.0f dpi)\n", exact,
                         pixels_to_cm(exact, odo.dpi), odo.dpi);
    }

    void move(int16_t x, int16_t y) {
        wsim_advance_time(kEventGap);
        wsim_mouse_move(x, y);
        wsim_run_until_idle();
        x_ = x;
        y_ = y;
    }

    // Moves there in a few steps, as a hand would.
    void glide(int16_t x, int16_t y, int steps = 4) {
        int16_t x0 = x_, y0 = y_;
        for (int i = 1; i <= steps; ++i)
            move(static_cast<int16_t>(x0 + (x - x0) * i / steps),
                 static_cast<int16_t>(y0 + (y - y0) * i / steps));
    }

    void button(int which, bool down) {
        wsim_advance_time(kEventGap);
        wsim_mouse_button(which, down ? TRUE : FALSE);
        wsim_run_until_idle();
    }

    void click(int which) {
        button(which, true);
        button(which, false);
    }

    void key(int16_t vk, bool down) {
        wsim_key(vk, down ? TRUE : FALSE);
        wsim_run_until_idle();
    }

    void right_click_with(int16_t vk) {
        if (vk) key(vk, true);
        click(WSIM_RIGHT);
        if (vk) key(vk, false);
    }

    // The screen with the marks the step asks for, the pointer over them and a
    // caption strip naming the step.
    template <typename Marks> bool screenshot(const char* name, const char* caption, Marks marks) {
        std::string path = out_dir_ + "/" + name;
        WsimImage plain = wsim_capture(0, 0), pointed = wsim_capture(0, WSIM_CAPTURE_POINTER);
        bool ok = false;
        {
            Figure figure(plain);
            marks(figure);
            figure.on_top(plain, pointed); // the pointer over the marks
            ok = figure.save(path.c_str(), caption);
        }
        wsim_free_image(&plain);
        wsim_free_image(&pointed);
        std::fprintf(t_.out, "  screenshot %s%s\n", path.c_str(), ok ? "" : " FAILED");
        if (!ok) failed_ = true; // the reason is on standard error already
        return ok;
    }
    bool screenshot(const char* name, const char* caption) {
        return screenshot(name, caption, [](Figure&) {});
    }

    bool failed() const { return failed_; }

  private:
    Transcript& t_;
    std::string out_dir_;
    int16_t x_ = 0, y_ = 0;
    bool failed_ = false;
};

POINT center(const RECT& r) {
    return POINT{static_cast<int16_t>((r.left + r.right) / 2),
                 static_cast<int16_t>((r.top + r.bottom) / 2)};
}

POINT button_center(int type) {
    return center(host_button_rect(type));
}

POINT window_point(HWND hwnd, int16_t dx, int16_t dy) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{static_cast<int16_t>(r.left + dx), static_cast<int16_t>(r.top + dy)};
}

void press_and_release(Script& s, int type, bool release_inside) {
    POINT c = button_center(type);
    s.glide(c.x, c.y);
    s.button(WSIM_LEFT, true);
    if (!release_inside) {
        RECT r = host_button_rect(type);
        s.glide(c.x, static_cast<int16_t>(r.bottom + 30), 3);
    }
    s.button(WSIM_LEFT, false);
}

void buttons(Script& s) {
    s.section("02 buttons: each type, inside and outside releases, a disabled button, a double "
              "click");
    s.begin("type 1: press and release inside");
    press_and_release(s, 1, true);
    s.end();
    s.begin("type 1: press, leave the button, release outside");
    press_and_release(s, 1, false);
    s.end();
    s.begin("type 2: press and release");
    press_and_release(s, 2, true);
    s.end();
    s.begin("type 2: double click");
    POINT c = button_center(2);
    s.glide(c.x, c.y);
    s.click(WSIM_LEFT);
    s.click(WSIM_LEFT);
    s.end();
    s.begin("type 3: press and hold (the pressed look is the bitmap inverted)");
    c = button_center(3);
    s.glide(c.x, c.y);
    s.button(WSIM_LEFT, true);
    s.screenshot("02-pressed.png", "02 pressed: button 3 held down, its bitmap inverted");
    s.end();
    s.begin("type 3: release inside");
    s.button(WSIM_LEFT, false);
    s.end();
    s.begin("type 4: press and release inside");
    press_and_release(s, 4, true);
    s.end();
    s.begin("type 4: press, leave the button, release outside");
    press_and_release(s, 4, false);
    s.end();
    s.begin("type 5: press and release");
    press_and_release(s, 5, true);
    s.end();
    host_enable_button(kFirstButtonId + 3, 0);
    wsim_run_until_idle();
    s.begin("type 4 disabled: press and release inside");
    press_and_release(s, 4, true);
    s.end();
    host_enable_button(kFirstButtonId + 3, 1);
    wsim_run_until_idle();
    s.begin("type 4 enabled again: press and release inside");
    press_and_release(s, 4, true);
    s.end();
}

void print_position(FILE* out, const char* name, HWND hwnd, const RECT& before) {
    RECT now;
    GetWindowRect(hwnd, &now);
    std::fprintf(out, "  %s moved from (%d, %d) to (%d, %d)\n", name, before.left, before.top,
                 now.left, now.top);
}

void drag(Script& s, FILE* out) {
    s.section("03 drag: the type-6 handle drags the main window and both satellites");
    const HostWindows& w = host_windows();
    HWND group[3] = {w.main, w.satellite[0], w.satellite[1]};
    const char* names[3] = {"Demo host", "Satellite 1", "Satellite 2"};
    RECT before[3];
    for (int i = 0; i < 3; ++i) GetWindowRect(group[i], &before[i]);

    s.begin("type 6: press, drag 20 right and 260 down, release inside");
    POINT c = button_center(6);
    s.glide(c.x, c.y);
    s.button(WSIM_LEFT, true);
    s.glide(static_cast<int16_t>(c.x + 20), static_cast<int16_t>(c.y + 260), 10);
    s.button(WSIM_LEFT, false);
    for (int i = 0; i < 3; ++i) print_position(out, names[i], group[i], before[i]);
    s.end();
    s.screenshot("03-dragged.png",
                 "03 dragged: the type-6 handle moved the bar and both satellites together");
}

void measure(Script& s) {
    s.section("04 measure: a path across the free desktop");
    std::vector<POINT> path = scenario_measure_path();
    s.begin("move to the start of the path");
    s.glide(path[0].x, path[0].y);
    s.end();
    s.begin("the path: a zigzag of 3-4-5 steps, a horizontal and a vertical stretch");
    for (size_t i = 1; i < path.size(); ++i) s.move(path[i].x, path[i].y);
    s.end();
    const Odometer& odo = host_odometer();
    char caption[160];
    std::snprintf(caption, sizeof caption,
                  "04 measured: the path in magenta; the hook reported %" PRId64
                  " px, the path is %.0f px",
                  odo.total, odo.exact);
    s.screenshot("04-measured.png", caption, [&](Figure& f) { f.path(path); });
}

// One outline a window, labelled with the numbers of every pick of it.
void outline_picks(Figure& f, const std::vector<PickRecord>& picks) {
    std::vector<bool> done(picks.size());
    for (size_t i = 0; i < picks.size(); ++i) {
        if (done[i]) continue;
        std::string label;
        for (size_t j = i; j < picks.size(); ++j) {
            if (picks[j].window != picks[i].window) continue;
            done[j] = true;
            label += (label.empty() ? "" : ", ") + std::to_string(j + 1);
        }
        f.outline(picks[i].rect, label.c_str());
    }
}

void picks(Script& s, const Transcript& t) {
    s.section("05 pick: right-clicks with each modifier mode, re-armed between picks");
    const HostWindows& w = host_windows();
    POINT swatch = window_point(w.popup_child, 40, 40);
    POINT page = window_point(w.overlapped_child, 40, 40);
    POINT satellite = window_point(w.satellite[0], 60, 40);
    POINT desktop{720, 560};

    host_set_pick_mode(PickMode::Plain);
    host_set_rearm(false);
    s.begin("mode plain: right-click on Swatch, the child of the pop-up");
    s.glide(swatch.x, swatch.y);
    s.right_click_with(0);
    s.end();

    s.begin("mode plain: right-click on Page, before re-arming");
    s.glide(page.x, page.y);
    s.right_click_with(0);
    s.end();
    host_rearm_now();
    host_set_rearm(true);
    s.begin("mode plain, re-armed: right-click on Page, the child of Notes");
    s.right_click_with(0);
    s.end();

    host_set_pick_mode(PickMode::Shift);
    s.begin("mode shift: right-click on Page without Shift");
    s.right_click_with(0);
    s.end();
    s.begin("mode shift: Shift+right-click on Page");
    s.right_click_with(VK_SHIFT);
    s.end();

    host_set_pick_mode(PickMode::Ctrl);
    s.begin("mode ctrl: Ctrl+right-click on Satellite 1");
    s.glide(satellite.x, satellite.y);
    s.right_click_with(VK_CONTROL);
    s.end();

    host_set_pick_mode(PickMode::Alt);
    s.begin("mode alt: Alt+Shift+right-click on the desktop");
    s.glide(desktop.x, desktop.y);
    s.key(VK_SHIFT, true);
    s.right_click_with(VK_MENU);
    s.key(VK_SHIFT, false);
    s.end();
    s.begin("mode alt: Alt+right-click on the desktop");
    s.right_click_with(VK_MENU);
    s.end();
    host_set_pick_mode(PickMode::None);
    s.screenshot("05-picked.png",
                 "05 picked: each picked window outlined with the numbers of its picks",
                 [&](Figure& f) { outline_picks(f, t.picks); });
}

} // namespace

std::vector<POINT> scenario_measure_path() {
    std::vector<POINT> path;
    POINT p{460, 360};
    path.push_back(p);
    for (int i = 0; i < 6; ++i) { // zigzag: 30 across, 40 down or up
        p.x = static_cast<int16_t>(p.x + 30);
        p.y = static_cast<int16_t>(p.y + (i % 2 ? -40 : 40));
        path.push_back(p);
    }
    for (int i = 0; i < 3; ++i) { // purely horizontal: measures nothing
        p.x = static_cast<int16_t>(p.x + 20);
        path.push_back(p);
    }
    for (int i = 0; i < 3; ++i) { // purely vertical: measures nothing
        p.y = static_cast<int16_t>(p.y + 40);
        path.push_back(p);
    }
    for (int i = 0; i < 4; ++i) { // back up and left: 24 by 7 steps
        p.x = static_cast<int16_t>(p.x - 24);
        p.y = static_cast<int16_t>(p.y - 7);
        path.push_back(p);
    }
    return path;
}

int run_scenario(const ScenarioOptions& options) {
    std::error_code ec;
    std::filesystem::create_directories(options.out_dir, ec);
    if (ec) {
        std::fprintf(stderr, "demo_host: cannot create %s: %s\n", options.out_dir,
                     ec.message().c_str());
        return 1;
    }
    Transcript t;
    t.out = options.transcript;
    wsim_reset(kLayoutWidth, kLayoutHeight);
    HostOptions ho;
    ho.sink = on_event;
    ho.context = &t;
    ho.dpi = options.dpi;
    if (!host_start(ho)) return 1;

    std::fprintf(t.out, "Demo host: KROVETAL.DLL and HOLMVERA.DLL loaded, the hook installed on "
                        "the Odometer window, measuring on\n");
    Script s(t, options.out_dir);
    s.section("01 desktop: six bitmap buttons, two satellites, the odometer, another "
              "application");
    s.screenshot(
        "01-desktop.png",
        "01 desktop: six bitmap buttons, two satellites, the odometer, another application");
    buttons(s);
    drag(s, t.out);
    measure(s);
    picks(s, t);

    s.section("06 odometer");
    char lines[kOdometerLines][kOdometerLineSize];
    int n = odometer_lines(host_odometer(), lines);
    for (int i = 0; i < n; ++i) std::fprintf(t.out, "  %s\n", lines[i]);
    bool failed = s.failed();
    host_stop();
    wsim_reset(kLayoutWidth, kLayoutHeight);
    return failed ? 1 : 0;
}

} // namespace demo
