// demo_host: the example host of both libraries.
//
//   demo_host [--out DIR]                       the scripted session (default)
//   demo_host --replay FILE [--pick MODE] [--json] [--plot FILE.png]
//   demo_host --interactive [--pick MODE] [--record FILE] [--out DIR]
//   demo_host --desktop [--pick MODE] [--json] [--seconds N]
#include "interactive.h"

#include <demo/desktop.h>
#include <demo/host.h>
#include <demo/replay.h>
#include <demo/scenario.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: demo_host [--out DIR]\n"
                 "       demo_host --replay FILE [--pick none|plain|shift|ctrl|alt] [--json]"
                 " [--plot FILE.png]\n"
                 "       demo_host --interactive [--pick MODE] [--record FILE] [--out DIR]\n"
                 "       demo_host --desktop [--pick MODE] [--json] [--seconds N]\n"
                 "\n"
                 "With no mode, runs the scripted session: prints what the host received and\n"
                 "writes screenshots named by step into DIR (default out/).\n"
                 "--replay   replays a pointer trace (CSV) with measuring on and prints a summary\n"
                 "--json     also prints the summary as one JSON object on the last line\n"
                 "--plot     draws the pointer path and the presses over the desktop\n"
                 "--pick     right-click mode: which modifier key picks a window (default:\n"
                 "           none for --replay, plain for --interactive)\n"
                 "--interactive  shows the desktop in a window (the sdl driver), driven by the\n"
                 "           real pointer; Escape or closing the window quits\n"
                 "--record   writes what the real pointer did as a trace\n"
                 "--desktop  the bar and the odometer on the real X desktop, measuring the\n"
                 "           real pointer everywhere; picked windows join the drag handle's\n"
                 "           group.  Prints ready once measuring, and its summary when it\n"
                 "           ends: after --seconds N, on SIGINT or SIGTERM, or when its window\n"
                 "           is closed\n");
}

} // namespace

int main(int argc, char** argv) {
    const char* out_dir = nullptr;
    const char* replay = nullptr;
    const char* plot = nullptr;
    const char* record = nullptr;
    const char* pick = nullptr;
    const char* seconds = nullptr;
    bool json = false, interactive = false, desktop = false;

    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&](const char*& slot) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "demo_host: %s needs a value\n", a);
                return false;
            }
            slot = argv[++i];
            return true;
        };
        bool ok = true;
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            usage(stdout);
            return 0;
        } else if (!std::strcmp(a, "--out"))
            ok = value(out_dir);
        else if (!std::strcmp(a, "--replay"))
            ok = value(replay);
        else if (!std::strcmp(a, "--plot"))
            ok = value(plot);
        else if (!std::strcmp(a, "--record"))
            ok = value(record);
        else if (!std::strcmp(a, "--pick"))
            ok = value(pick);
        else if (!std::strcmp(a, "--json"))
            json = true;
        else if (!std::strcmp(a, "--interactive"))
            interactive = true;
        else if (!std::strcmp(a, "--desktop"))
            desktop = true;
        else if (!std::strcmp(a, "--seconds"))
            ok = value(seconds);
        else {
            std::fprintf(stderr, "demo_host: unknown argument %s\n", a);
            ok = false;
        }
        if (!ok) {
            usage(stderr);
            return 2;
        }
    }

    demo::PickMode mode = (interactive || desktop) ? demo::PickMode::Plain : demo::PickMode::None;
    if (pick && !demo::parse_pick_mode(pick, &mode)) {
        std::fprintf(stderr, "demo_host: --pick wants none, plain, shift, ctrl or alt\n");
        return 2;
    }
    if ((replay != nullptr) + interactive + desktop > 1) {
        std::fprintf(stderr,
                     "demo_host: --replay, --interactive and --desktop exclude each other\n");
        return 2;
    }
    if (plot && !replay) {
        std::fprintf(stderr, "demo_host: --plot goes with --replay\n");
        return 2;
    }
    if (json && !replay && !desktop) {
        std::fprintf(stderr, "demo_host: --json goes with --replay or --desktop\n");
        return 2;
    }
    int limit = 0;
    if (seconds) {
        char* end = nullptr;
        long n = std::strtol(seconds, &end, 10);
        if (!desktop || *end || end == seconds || n < 1 || n > 86400) {
            std::fprintf(stderr, "demo_host: --seconds takes 1 to 86400 and goes with --desktop\n");
            return 2;
        }
        limit = static_cast<int>(n);
    }
    if (record && !interactive) {
        std::fprintf(stderr, "demo_host: --record goes with --interactive\n");
        return 2;
    }
    if (pick && !replay && !interactive && !desktop) {
        std::fprintf(stderr, "demo_host: --pick goes with --replay, --interactive or --desktop\n");
        return 2;
    }
    if (desktop) {
        demo::DesktopOptions o;
        o.pick = mode;
        o.json = json;
        o.seconds = limit;
        return demo::run_desktop(o);
    }

    if (replay) {
        demo::ReplayOptions o;
        o.path = replay;
        o.pick = mode;
        o.json = json;
        o.plot = plot;
        demo::ReplaySummary summary;
        return demo::run_replay(o, &summary);
    }
    if (interactive) {
        demo::InteractiveOptions o;
        o.pick = mode;
        o.record = record;
        o.out_dir = out_dir;
        return demo::run_interactive(o);
    }
    // Scripted and replayed sessions run on virtual time, whatever WINSYS_DRIVER says.
    winsys_use_driver("headless");
    demo::ScenarioOptions o;
    if (out_dir) o.out_dir = out_dir;
    return demo::run_scenario(o);
}
