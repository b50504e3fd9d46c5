// Faults of the system under the libraries: memory running out while a set is
// built, a full message queue, a control window that dies, the pointer-hook
// library unloaded under its own hook.
#include "fixture.h"

#include <dlfcn.h>

#include <string>

namespace rel {
namespace {

class Faults : public Reliability {};

// Ways to run out of memory in the middle of building a set.
struct Exhaustion {
    const char* name;
    void (*exhaust)();
    void (*restore)();
};

const Exhaustion kExhaustions[] = {
    {"handle limit", [] { wsim_set_handle_limit(wsim_counters().global_blocks); },
     [] { wsim_set_handle_limit(8192); }},
    {"memory budget", [] { wsim_set_memory_budget(wsim_counters().global_bytes + 4); },
     [] { wsim_set_memory_budget(16u << 20); }},
    {"allocation fault", [] { wsim_fail(WSIM_FAULT_GLOBAL_ALLOC, 0, 100); },
     [] { wsim_clear_faults(); }},
};

// What was built before memory ran out stays whole and working, and building
// goes on once memory is back.
TEST_F(Faults, MemoryExhaustedWhileBuildingASetLosesNothingBuilt) {
    for (const Exhaustion& e : kExhaustions) {
        SCOPED_TRACE(e.name);
        const HWND w = button_window(100, 100, 200, 100);
        host::pump();
        forward_par = set_of({child(1, 1, 1, 10, 10, 16, 16), child(1, 1, 2, 40, 10, 16, 16)});
        const HGLOBAL third = child(1, 1, 3, 70, 10, 16, 16);
        ASSERT_EQ(qz.QZADDCHILD(forward_par, third), 1);
        const WsimCounters before = wsim_counters();

        e.exhaust();
        EXPECT_EQ(qz.QZNEWCHILD(), 0);
        EXPECT_EQ(qz.QZNEWPAR(), 0);
        EXPECT_EQ(wsim_counters().global_blocks, before.global_blocks);
        for (WORD id = 1; id <= 3; ++id) EXPECT_NE(qz.QZFINDCHILD(forward_par, id), 0) << id;
        qz.QZBROWSEBUTTONS(w, forward_par);
        EXPECT_EQ(wsim_client_pixel(w, 72, 12), kRed);
        left(true, 100 + 75, 100 + 15);
        left(false, 100 + 75, 100 + 15);
        const auto commands = sent(w, WM_COMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].wParam, 3);

        e.restore();
        const HGLOBAL fourth = qz.QZNEWCHILD();
        ASSERT_NE(fourth, 0);
        EXPECT_EQ(qz.QZINITCHILD(fourth, 1, 1, 4, up, down, 100, 10, 16, 16, 0), 1);
        EXPECT_EQ(qz.QZADDCHILD(forward_par, fourth), 1);
        EXPECT_EQ(read_child(third).hNext, fourth) << "appended behind what was there";
        DestroyWindow(w);
        host::clear_received();
    }
}

// Fills the posted-message queue with messages of the host's own.
int fill_queue(HWND hwnd) {
    wsim_set_queue_limit(wsim_counters().queued_messages + 4);
    int posted = 0;
    while (PostMessage(hwnd, WM_USER + 50, 0, 0)) ++posted;
    return posted;
}

// A notification posted to a full queue is refused and counted by the system,
// not dropped silently; the press goes ahead and the host's own messages are
// all still delivered.
TEST_F(Faults, AFullQueueRefusesTheNotificationAndCountsIt) {
    const HWND w = button_window(100, 100, 200, 100);
    forward_par = set_of({child(2, 1, 5, 10, 10, 16, 16)}); // fires on the press
    host::pump();
    const int posted = fill_queue(w);
    ASSERT_GT(posted, 0);
    const int dropped = wsim_counters().dropped_posts;
    EXPECT_EQ(
        qz.QZBUTTONMANAGEMESSAGE(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15), forward_par),
        1);
    EXPECT_EQ(wsim_counters().dropped_posts, dropped + 1) << "the refused post is counted";
    EXPECT_EQ(wsim_client_pixel(w, 12, 12), kBlue) << "the press went ahead";
    EXPECT_EQ(GetCapture(), w);
    host::pump();
    EXPECT_EQ(sent(w, WM_USER + 50).size(), static_cast<size_t>(posted));
    EXPECT_TRUE(sent(w, WM_COMMAND).empty());
    EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(w, WM_LBUTTONUP, 0, MAKELPARAM(15, 15), forward_par), 1);
    EXPECT_EQ(GetCapture(), 0);
    wsim_set_queue_limit(4096);
    left(true, 100 + 15, 100 + 15);
    left(false, 100 + 15, 100 + 15);
    ASSERT_EQ(sent(w, WM_COMMAND).size(), 1u) << "with room again the press is notified";
}

// The pick report is posted: with the queue full it is refused and counted,
// and picking stays suppressed until the host re-arms it.  The step report is
// sent, so a full queue does not touch it.
TEST_F(Faults, AFullQueueRefusesThePickReportAndKeepsPickingSuppressed) {
    const HWND control = host::recorder_window("control", WS_VISIBLE, 500, 400, 100, 60);
    const HWND target = host::recorder_window("target", WS_VISIBLE, 50, 50, 200, 200);
    hook.InstallMouseHook(control);
    ++installs;
    hook.SetHookVariables(1, 1, 0);
    host::pump();
    fill_queue(control);
    const int dropped = wsim_counters().dropped_posts;
    MOUSEHOOKSTRUCT mhs{{100, 100}, target, HTCLIENT, 0};
    hook.MouseHook(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&mhs));
    mhs.pt = {103, 104};
    hook.MouseHook(HC_ACTION, WM_MOUSEMOVE, reinterpret_cast<LPARAM>(&mhs));
    hook.MouseHook(HC_ACTION, WM_RBUTTONUP, reinterpret_cast<LPARAM>(&mhs));
    EXPECT_EQ(wsim_counters().dropped_posts, dropped + 1);
    const auto steps = sent(control, WM_HOLMVERA_STEP);
    ASSERT_EQ(steps.size(), 2u) << "the step and its repeat on the release";
    EXPECT_EQ(steps[0].lParam, 5);
    wsim_set_queue_limit(4096);
    host::pump();
    EXPECT_TRUE(sent(control, WM_HOLMVERA_PICK).empty());

    wsim_mouse_button_at(WSIM_RIGHT, TRUE, 120, 120);
    wsim_mouse_button_at(WSIM_RIGHT, FALSE, 120, 120);
    host::pump();
    EXPECT_TRUE(sent(control, WM_HOLMVERA_PICK).empty()) << "still suppressed";
    hook.SetChoose(0);
    wsim_mouse_button_at(WSIM_RIGHT, TRUE, 120, 120);
    wsim_mouse_button_at(WSIM_RIGHT, FALSE, 120, 120);
    host::pump();
    const auto picks = sent(control, WM_HOLMVERA_PICK);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].wParam, target);
}

// The control window dies while the hook reports to it: the reports go
// nowhere, every mouse message still reaches its window, and the pick that
// went nowhere used up the arming.  Installing with a new control window
// brings the reports back, picking re-armed.
TEST_F(Faults, AControlWindowDestroyedBeforeAReport) {
    const HWND control = host::recorder_window("control", WS_VISIBLE, 500, 400, 100, 60);
    const HWND target = host::recorder_window("target", WS_VISIBLE, 50, 50, 200, 200);
    hook.InstallMouseHook(control);
    ++installs;
    hook.SetHookVariables(1, 1, 0);
    ChainCounter counter;
    ASSERT_TRUE(DestroyWindow(control));
    host::clear_received();
    move(100, 100);
    move(103, 104);
    wsim_mouse_button_at(WSIM_RIGHT, TRUE, 120, 120);
    wsim_mouse_button_at(WSIM_RIGHT, FALSE, 120, 120);
    host::pump();
    EXPECT_EQ(counter.seen(), 5);
    EXPECT_EQ(mouse_messages_received(), 5) << "none swallowed";
    EXPECT_EQ(sent(target, WM_RBUTTONUP).size(), 1u);
    EXPECT_TRUE(sent(0, WM_HOLMVERA_STEP).empty());
    EXPECT_TRUE(sent(0, WM_HOLMVERA_PICK).empty());

    const HWND second = host::recorder_window("second", WS_VISIBLE, 500, 300, 100, 60);
    hook.UninstallMouseHook();
    hook.InstallMouseHook(second);
    hook.SetHookVariables(1, 1, 0);
    ChainCounter newest; // the reinstalled hook is newer than `counter`
    move(110, 110);
    move(113, 114);
    wsim_mouse_button_at(WSIM_RIGHT, TRUE, 120, 120);
    wsim_mouse_button_at(WSIM_RIGHT, FALSE, 120, 120);
    host::pump();
    EXPECT_FALSE(sent(second, WM_HOLMVERA_STEP).empty());
    const auto picks = sent(second, WM_HOLMVERA_PICK);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].wParam, target);
}

// The host frees HOLMVERA once more than it loaded it while the hook is in
// place: the usage reaches 0, the hook goes with the module, the object is
// unloaded, and input goes on reaching its windows with nothing calling into
// the unloaded code.  Loaded again, the library starts from its load state.
TEST_F(Faults, FreeingThePointerHookLibraryUnderItsHookTakesTheHookWithIt) {
    const HWND control = host::recorder_window("control", WS_VISIBLE, 500, 400, 100, 60);
    const HWND target = host::recorder_window("target", WS_VISIBLE, 50, 50, 200, 200);
    hook.InstallMouseHook(control);
    hook.SetHookVariables(1, 1, 0);
    const HINSTANCE module = holmvera->handle();
    const int hooks = wsim_counters().hooks;
    holmvera.reset(); // the host lets go: the hook's own reference keeps it loaded
    ASSERT_EQ(GetModuleUsage(module), 1);
    FreeLibrary(module); // one more than the host took
    hook = HolmveraImports{};
    EXPECT_EQ(GetModuleUsage(module), 0);
    EXPECT_EQ(GetModuleHandle("HOLMVERA.DLL"), 0);
    EXPECT_EQ(wsim_counters().hooks, hooks - 1) << "the hook went with its module";

    ChainCounter counter;
    host::clear_received();
    move(100, 100); // retrieving runs the deferred unload first
    move(103, 104);
    wsim_mouse_button_at(WSIM_RIGHT, TRUE, 120, 120);
    wsim_mouse_button_at(WSIM_RIGHT, FALSE, 120, 120);
    host::pump();
    EXPECT_EQ(counter.seen(), 5);
    EXPECT_EQ(mouse_messages_received(), 5);
    EXPECT_TRUE(sent(control, WM_HOLMVERA_STEP).empty());
    EXPECT_TRUE(sent(control, WM_HOLMVERA_PICK).empty());

    holmvera = std::make_unique<host::Library>("HOLMVERA.DLL");
    ASSERT_NE(holmvera->handle(), 0);
    EXPECT_EQ(GetModuleUsage(holmvera->handle()), 1);
    ASSERT_EQ(HolmveraImport(holmvera->handle(), &hook), nullptr);
    hook.InstallMouseHook(control);
    ++installs;
    hook.SetHookVariables(0, 1, 0);
    host::clear_received();
    move(200, 200); // a first sample: the state is that of a fresh load
    move(203, 204);
    const auto steps = sent(control, WM_HOLMVERA_STEP);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].lParam, 5);
    (void)target;
}

// As above, but the host keeps the object mapped (it linked the library):
// loaded again, the library still starts from its load state, with no length
// left to repeat and no installation left to undo.
TEST_F(Faults, LoadedAgainWhileStillMappedThePointerHookLibraryStartsAfresh) {
    const HWND control = host::recorder_window("control", WS_VISIBLE, 500, 400, 100, 60);
    host::recorder_window("target", WS_VISIBLE, 50, 50, 200, 200);
    Dl_info info{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(hook.InstallMouseHook), &info));
    void* pinned = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(pinned, nullptr);
    hook.InstallMouseHook(control);
    hook.SetHookVariables(1, 1, 0);
    move(100, 100);
    move(103, 104);
    ASSERT_EQ(sent(control, WM_HOLMVERA_STEP).size(), 1u);
    const HINSTANCE module = holmvera->handle();
    holmvera.reset();
    FreeLibrary(module); // usage 0, the hook's reference included
    ASSERT_EQ(GetModuleHandle("HOLMVERA.DLL"), 0);

    holmvera = std::make_unique<host::Library>("HOLMVERA.DLL");
    ASSERT_NE(holmvera->handle(), 0);
    HolmveraImports again{};
    ASSERT_EQ(HolmveraImport(holmvera->handle(), &again), nullptr);
    EXPECT_EQ(again.InstallMouseHook, hook.InstallMouseHook) << "the same object, not a fresh copy";
    const int16_t usage = GetModuleUsage(holmvera->handle());
    hook.UninstallMouseHook(); // nothing of before is left to undo
    EXPECT_EQ(GetModuleUsage(holmvera->handle()), usage);
    hook.InstallMouseHook(control);
    ++installs;
    hook.SetHookVariables(1, 1, 0);
    host::clear_received();
    wsim_mouse_button(WSIM_LEFT, TRUE); // not a move: it would repeat a length kept
    wsim_mouse_button(WSIM_LEFT, FALSE);
    host::pump();
    EXPECT_TRUE(sent(control, WM_HOLMVERA_STEP).empty()) << "no length from before the load";
    hook.UninstallMouseHook();
    --installs;
    holmvera.reset();
    dlclose(pinned);
}

} // namespace
} // namespace rel
