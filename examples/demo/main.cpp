// demo_host: the example host of both libraries.
//
//   demo_host [--out DIR] [--dpi N]             the scripted session (default)
//   demo_host --replay FILE [--pick MODE] [--json] [--plot FILE.png] [--heatmap FILE.png]
//             [--dpi N]
//   demo_host --interactive [--pick MODE] [--record FILE] [--out DIR]
#include "viewer.h"

#include <demo/host.h>
#include <demo/replay.h>
#include <demo/scenario.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: demo_host [--out DIR] [--dpi N]\n"
                 "       demo_host --replay FILE [--pick none|plain|shift|ctrl|alt] [--json]"
                 " [--plot FILE.png]\n"
                 "                [--heatmap FILE.png] [--dpi N]\n"
                 "       demo_host --interactive [--pick MODE] [--record FILE] [--out DIR]\n"
                 "\n"
                 "With no mode, runs the scripted session: prints what the host received and\n"
                 "writes screenshots named by step into DIR (default out/).\n"
                 "--replay   replays a pointer trace (CSV) with measuring on and prints a summary\n"
                 "--json     also prints the summary as one JSON object on the last line\n"
                 "--plot     draws the pointer path and the presses over the desktop\n"
                 "--heatmap  draws where the pointer dwelt, with a colour scale\n"
                 "--dpi N    pixels an inch for lengths in centimetres (default: the display's,\n"
                 "           96 without one), for --replay and the scripted session\n"
                 "--pick     right-click mode: which modifier key picks a window (default:\n"
                 "           none for --replay, plain for --interactive)\n"
                 "--interactive  shows the desktop in a window, driven by the real pointer;\n"
                 "           Escape or closing the window quits\n"
                 "--record   writes what the real pointer did as a trace\n");
}

} // namespace

int main(int argc, char** argv) {
    const char* out_dir = nullptr;
    const char* replay = nullptr;
    const char* plot = nullptr;
    const char* record = nullptr;
    const char* pick = nullptr;
    const char* heatmap = nullptr;
    const char* dpi_text = nullptr;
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
        else if (!std::strcmp(a, "--heatmap"))
            ok = value(heatmap);
        else if (!std::strcmp(a, "--dpi"))
            ok = value(dpi_text);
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
    if ((plot || heatmap || json) && !replay) {
        std::fprintf(stderr, "demo_host: --plot, --heatmap and --json go with --replay\n");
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

    double dpi = demo::kNominalDpi;
    if (dpi_text) {
        char* end = nullptr;
        dpi = std::strtod(dpi_text, &end);
        if (end == dpi_text || *end || !std::isfinite(dpi) || dpi < 1 || dpi > 10000) {
            std::fprintf(stderr, "demo_host: --dpi wants a number from 1 to 10000, not %s\n",
                         dpi_text);
            return 2;
        }
    } else {
        dpi = demo::display_dpi();
    }

    if (replay) {
        demo::ReplayOptions o;
        o.dpi = dpi;
        o.heatmap = heatmap;
        o.path = replay;
        o.pick = mode;
        o.json = json;
        o.plot = plot;
        demo::ReplaySummary summary;
        return demo::run_replay(o, &summary);
    }
    if (interactive) {
        demo::ViewerOptions o;
        o.pick = mode;
        o.record = record;
        o.out_dir = out_dir;
        return demo::run_viewer(o);
    }
    demo::ScenarioOptions o;
    if (out_dir) o.out_dir = out_dir;
    o.dpi = dpi;
    return demo::run_scenario(o);
}
