// demo_host: the example host of both libraries.
//
//   demo_host [--out DIR] [--dpi N]             the scripted session (default)
//   demo_host --replay FILE|- [--pick MODE] [--json] [--plot FILE.png] [--heatmap FILE.png]
//             [--desktop-size WxH] [--dpi N]
//   demo_host --interactive [--pick MODE] [--events] [--json] [--record FILE] [--out DIR]
//             [--dpi N]
//   demo_host --desktop [--pick MODE] [--events] [--json] [--record FILE] [--seconds N]
//             [--dpi N]
#include "interactive.h"

#include <demo/desktop.h>
#include <demo/host.h>
#include <demo/output.h>
#include <demo/recording.h>
#include <demo/replay.h>
#include <demo/scenario.h>
#include <winsys/version.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Serves both --help, on standard output, and misuse, on standard error, which is why the stream
// is a parameter. The text is not built from the flag table in run(), so a flag, a default or a
// limit changed there has to be changed here too.
void usage(FILE* out) {
    std::fprintf(out,
                 "usage: demo_host [--out DIR] [--dpi N]\n"
                 "       demo_host --replay FILE|- [--pick none|plain|shift|ctrl|alt] [--json]"
                 " [--plot FILE.png]\n"
                 "                [--heatmap FILE.png] [--desktop-size WxH] [--dpi N]\n"
                 "       demo_host --interactive [--pick MODE] [--events] [--json]\n"
                 "                [--record FILE] [--out DIR] [--dpi N]\n"
                 "       demo_host --desktop [--pick MODE] [--events] [--json] [--record FILE]\n"
                 "                [--seconds N] [--dpi N]\n"
                 "       demo_host --help | --version\n"
                 "\n"
                 "With no mode, runs the scripted session: prints what the host received and\n"
                 "writes screenshots named by step into DIR (default out/).\n"
                 "--replay   replays a recording (CSV; - reads standard input) with measuring\n"
                 "           on and prints a summary; it depends on the recording alone\n"
                 "--json     also prints the summary as one JSON object on the last line\n"
                 "--events   after ready, prints one JSON object a line as each step, pick,\n"
                 "           capture and release happens (--desktop, --interactive)\n"
                 "--plot     draws the pointer path and the presses over the desktop\n"
                 "--heatmap  draws where the pointer dwelt, with a colour scale\n"
                 "--dpi N    pixels an inch for lengths in centimetres.  --replay takes the\n"
                 "           density the recording was made at, else N, else 96, and the\n"
                 "           scripted session N, else 96: neither asks a display.  --desktop\n"
                 "           and --interactive take N, else the display's\n"
                 "--desktop-size  the desktop of the replay, fixed before reading (default\n"
                 "           32767x32767: every position from 0 up); rows outside it are\n"
                 "           skipped and reported\n"
                 "--pick     right-click mode: which modifier key picks a window (default:\n"
                 "           none for --replay, plain for --interactive and --desktop)\n"
                 "--interactive  shows the desktop in a window (the sdl driver), driven by the\n"
                 "           real pointer; Escape or closing the window quits\n"
                 "--record   writes what the real pointer did: a recording that --replay measures\n"
                 "           the same, with the keys held and the density measured at\n"
                 "           (--interactive, --desktop); a file that cannot be written is\n"
                 "           refused before the session starts.  No output may be an input\n"
                 "           or another output\n"
                 "--desktop  the bar and the odometer on the real X desktop, measuring the\n"
                 "           real pointer everywhere; picked windows join the drag handle's\n"
                 "           group.  Prints ready once it measures, and its summary when it\n"
                 "           ends: after --seconds N, on SIGINT, SIGTERM or SIGHUP, when its\n"
                 "           window is closed, or when the X server goes away (status 1)\n"
                 "--version  prints the version of winsys it runs on\n");
}

// Reads a size such as 800x600 and writes the two results only once both are accepted. On false
// the caller's values are as they were.
bool parse_size(const char* text, int16_t* width, int16_t* height) {
    int w = 0, h = 0;
    char end = 0;
    // The trailing %c catches leftovers: "800x600" converts two items and passes, "800x600z"
    // converts three and is refused, and "800" converts one and is refused.
    if (std::sscanf(text, "%dx%d%c", &w, &h, &end) != 2) return false;
    // Compared as int, before narrowing: nothing above 32767 gets through, so the casts to int16_t
    // below lose nothing. The lower bound keeps room for the demo's layout.
    if (w < demo::kLayoutWidth || h < demo::kLayoutHeight || w > demo::kReplayDesktopSide ||
        h > demo::kReplayDesktopSide)
        return false;
    *width = static_cast<int16_t>(w);
    *height = static_cast<int16_t>(h);
    return true;
}

// Works in stages: fill the flag table from the arguments, settle the mode, check each flag
// against it, check the values, check outputs against inputs, then hand over to the mode's own
// function. Misuse gives 2; otherwise the status is that of the mode, or 0 after --help and
// --version.
int run(int argc, char** argv) {
    // Each flag, its value (null for a switch given) and the modes it goes with.
    enum Mode { Scripted = 1, Replay = 2, Interactive = 4, Desktop = 8 };
    // The modes field is a mask of Mode bits, so one flag can go with several modes. A null value
    // means either a switch or a flag that was not given, so switches are read through given and
    // the others through value.
    struct Flag {
        const char* name;
        bool takes_value;
        int modes;
        bool given = false;
        const char* value = nullptr;
    } flags[] = {
        {"--out", true, Scripted | Interactive},
        {"--replay", true, Replay},
        {"--interactive", false, Interactive},
        {"--desktop", false, Desktop},
        {"--seconds", true, Desktop},
        {"--pick", true, Replay | Interactive | Desktop},
        {"--json", false, Replay | Interactive | Desktop},
        {"--events", false, Interactive | Desktop},
        {"--plot", true, Replay},
        {"--heatmap", true, Replay},
        {"--dpi", true, Scripted | Replay | Interactive | Desktop},
        {"--desktop-size", true, Replay},
        {"--record", true, Interactive | Desktop},
    };
    // Hands back the table entry itself, not a copy, so value pointers read from it still point
    // into argv and last as long as the process.
    auto flag = [&](const char* name) -> Flag& {
        for (Flag& f : flags)
            if (!std::strcmp(f.name, name)) return f;
        return flags[0]; // not reached: every name below is in the table
    };
    // Returns the status as well as printing, so that a check can end run() with a single return
    // statement.
    auto misuse = [](const std::string& why) {
        std::fprintf(stderr, "demo_host: %s\n", why.c_str());
        usage(stderr);
        return 2;
    };

    // Arguments are handled strictly left to right, and --help or --version answers as soon as it
    // is reached. So "--help --bogus" prints the usage and gives 0, while "--bogus --help" is
    // misuse and gives 2.
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            usage(stdout);
            return 0;
        }
        if (!std::strcmp(a, "--version")) {
            std::printf("demo_host %s\n", winsys_version());
            return 0;
        }
        Flag* f = nullptr;
        for (Flag& candidate : flags)
            if (!std::strcmp(candidate.name, a)) f = &candidate;
        if (!f) return misuse(std::string("unknown argument ") + a);
        if (f->given) return misuse(std::string(a) + " given twice");
        // Set before the value is taken, so that a second use of the same flag is refused, whether
        // or not it would repeat the same value.
        f->given = true;
        if (f->takes_value) {
            // The next argument is taken as the value whatever it looks like. That lets "--replay
            // -" name standard input, but also means "--out --json" names a directory called
            // --json and does not switch JSON on.
            if (i + 1 >= argc) return misuse(std::string(a) + " needs a value");
            f->value = argv[++i];
        }
    }

    // Each bool counts as 0 or 1, so the sum is the number of mode flags given. None at all is
    // fine and means the scripted session.
    if (flag("--replay").given + flag("--interactive").given + flag("--desktop").given > 1)
        return misuse("--replay, --interactive and --desktop exclude each other");
    // Exactly one bit is set in mode, which both the mask test and the name lookup below rely on.
    const int mode = flag("--replay").given        ? Replay
                     : flag("--interactive").given ? Interactive
                     : flag("--desktop").given     ? Desktop
                                                   : Scripted;
    // Indexed by the mode's bit value, 1, 2, 4 or 8, hence the empty strings in between:
    // --interactive is 4 and sits in the fifth place. A new mode bit of 16 would need the array
    // extended to index 16.
    static const char* const kModeName[] = {
        "", "the scripted session", "--replay", "", "--interactive", "", "", "", "--desktop"};
    // For example, --seconds carries only Desktop (8), so with --replay (2) the mask test gives 0
    // and it is refused. --out carries 1 and 4, so it passes in the scripted and interactive modes
    // only.
    for (const Flag& f : flags)
        if (f.given && !(f.modes & mode))
            return misuse(std::string(f.name) + " does not go with " + kModeName[mode]);

    demo::PickMode pick =
        (mode == Interactive || mode == Desktop) ? demo::PickMode::Plain : demo::PickMode::None;
    // The default chosen above stays when --pick is absent, since a null value ends the condition
    // before anything is parsed.
    if (const char* p = flag("--pick").value; p && !demo::parse_pick_mode(p, &pick))
        return misuse(std::string("--pick wants none, plain, shift, ctrl or alt, not ") + p);

    // Zero can stand for "not given" because a value from the command line has to be at least
    // kMinDpi to be accepted. Each mode then settles what to use in its place.
    double dpi = 0; // not given
    if (const char* text = flag("--dpi").value) {
        char* end = nullptr;
        dpi = std::strtod(text, &end);
        // Refuses text with no number at its start, text after the number, and "inf" or "nan",
        // which strtod accepts. The finite test is needed for nan: both range comparisons are
        // false for it, so they alone would let it through.
        if (end == text || *end || !std::isfinite(dpi) || dpi < demo::kMinDpi ||
            dpi > demo::kMaxDpi)
            return misuse(std::string("--dpi wants a number from 1 to 10000, not ") + text);
    }

    // Nothing is written before every output is known to go over no input
    // and no other output, standard output included.
    std::vector<demo::NamedPath> inputs, outputs{{"standard output", "-"}};
    if (const char* recording = flag("--replay").value) inputs.push_back({"--replay", recording});
    for (const char* name : {"--plot", "--heatmap", "--record"})
        if (const char* path = flag(name).value) outputs.push_back({name, path});
    // Has to be the same path that save_desktop in interactive.cpp builds, or the clash check
    // would look at a file other than the one written. The scripted session's --out is a directory
    // for many files and is not entered here.
    if (const char* dir = flag("--out").value; dir && mode == Interactive)
        outputs.push_back({"--out", std::string(dir) + "/viewer.png"});
    // An empty string means no clash; otherwise the string is the reason itself, shown as misuse
    // before any mode has started.
    if (std::string clash = demo::output_clash(inputs, outputs); !clash.empty())
        return misuse(clash);

    // Scripted and replayed sessions run on virtual time, whatever WINSYS_DRIVER
    // says, and never open a display: a signal there leaves no file half-written.
    if (mode == Scripted || mode == Replay) {
        winsys_use_driver("headless");
        demo::remove_temporaries_on_signals();
    }
    if (mode == Desktop) {
        demo::DesktopOptions o;
        o.pick = pick;
        o.json = flag("--json").given;
        o.events = flag("--events").given;
        o.record = flag("--record").value;
        o.dpi = dpi;
        if (const char* text = flag("--seconds").value) {
            char* end = nullptr;
            long n = std::strtol(text, &end, 10);
            // A number too large for long comes back as LONG_MAX and fails the upper limit like
            // any other. Within 1 to 86400 the cast to int below is exact.
            if (end == text || *end || n < 1 || n > 86400)
                return misuse(std::string("--seconds wants 1 to 86400, not ") + text);
            o.seconds = static_cast<int>(n);
        }
        return demo::run_desktop(o);
    }
    if (mode == Replay) {
        demo::ReplayOptions o;
        o.dpi = dpi;
        o.heatmap = flag("--heatmap").value;
        o.path = flag("--replay").value;
        o.pick = pick;
        o.json = flag("--json").given;
        o.plot = flag("--plot").value;
        // Without the flag the options keep their default of 32767 by 32767. The size is written
        // straight into them, which is harmless on failure because run() returns at once.
        if (const char* size = flag("--desktop-size").value;
            size && !parse_size(size, &o.desktop_width, &o.desktop_height))
            return misuse("--desktop-size wants WxH from " + std::to_string(demo::kLayoutWidth) +
                          "x" + std::to_string(demo::kLayoutHeight) + " (the layout) to " +
                          std::to_string(demo::kReplayDesktopSide) + "x" +
                          std::to_string(demo::kReplayDesktopSide) + ", not " + size);
        // Filled in by the replay for callers that want the figures; here only the status is used.
        demo::ReplaySummary summary;
        return demo::run_replay(o, &summary);
    }
    if (mode == Interactive) {
        demo::InteractiveOptions o;
        o.pick = pick;
        o.record = flag("--record").value;
        o.out_dir = flag("--out").value;
        o.events = flag("--events").given;
        o.json = flag("--json").given;
        o.dpi = dpi;
        return demo::run_interactive(o);
    }
    demo::ScenarioOptions o;
    // Assigned only when given, so that the default directory "out" is not replaced by a null
    // pointer.
    if (const char* out = flag("--out").value) o.out_dir = out;
    // The only mode whose missing density is settled here; the others receive the 0 and resolve it
    // themselves.
    o.dpi = dpi > 0 ? dpi : demo::kNominalDpi;
    return demo::run_scenario(o);
}

} // namespace

// Prepares the process before run() can open anything. The descriptors are filled from 0 upwards
// because open() returns the lowest free one: with only 1 closed, /dev/null lands on 1. Being
// opened read-only is what makes later writes to it fail.
int main(int argc, char** argv) {
    // A standard stream closed by the caller would be the next file opened, and
    // the summary would land in it: in its place, one that fails every write.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_RDONLY) != fd) break;
    // A write to a closed pipe or beyond the file size limit fails with a
    // reason that is reported, instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        // Standard output is closed whatever the status, since that call stands first in the
        // condition below. A failure there turns 0 into 1, but a status that is already non-zero,
        // such as 2 for misuse, is kept.
        int rc = run(argc, argv);
        // A summary that did not reach its reader is a failure, said as one.
        if (!demo::close_stdout() && rc == 0) rc = 1;
        return rc;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "demo_host: out of memory\n");
        return 1;
    }
}
