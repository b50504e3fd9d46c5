// demo_host: the example host of both libraries.
//
//   demo_host [--out DIR]                       the scripted session (default)
//   demo_host --replay FILE [--pick MODE] [--json] [--plot FILE.png]
//   demo_host --interactive [--pick MODE] [--record FILE] [--out DIR]
#include "interactive.h"

#include <demo/host.h>
#include <demo/replay.h>
#include <demo/scenario.h>

#include <cstdio>
#include <cstring>

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: demo_host [--out DIR]\n"
                 "       demo_host --replay FILE [--pick none|plain|shift|ctrl|alt] [--json]"
                 " [--plot FILE.png]\n"
                 "       demo_host --interactive [--pick MODE] [--record FILE] [--out DIR]\n"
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
                 "--record   writes what the real pointer did as a trace\n");
}

} // namespace

int main(int argc, char** argv) {
    const char* out_dir = nullptr;
    const char* replay = nullptr;
    const char* plot = nullptr;
    const char* record = nullptr;
    const char* pick = nullptr;
    bool json = false, interactive = false;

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
        else {
            std::fprintf(stderr, "demo_host: unknown argument %s\n", a);
            ok = false;
        }
        if (!ok) {
            usage(stderr);
            return 2;
        }
    }

    demo::PickMode mode = interactive ? demo::PickMode::Plain : demo::PickMode::None;
    if (pick && !demo::parse_pick_mode(pick, &mode)) {
        std::fprintf(stderr, "demo_host: --pick wants none, plain, shift, ctrl or alt\n");
        return 2;
    }
    if (replay && interactive) {
        std::fprintf(stderr, "demo_host: --replay and --interactive exclude each other\n");
        return 2;
    }
    if ((plot || json) && !replay) {
        std::fprintf(stderr, "demo_host: --plot and --json go with --replay\n");
        return 2;
    }
    if (record && !interactive) {
        std::fprintf(stderr, "demo_host: --record goes with --interactive\n");
        return 2;
    }
    if (pick && !replay && !interactive) {
        std::fprintf(stderr, "demo_host: --pick goes with --replay or --interactive\n");
        return 2;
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
