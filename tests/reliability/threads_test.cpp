// The window system belongs to one thread: calls from another fail with their
// failure value and change nothing; a reset hands the system to the thread
// that made it.
#include "fixture.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace rel {
namespace {

class Threads : public Reliability {};

// Runs `body` on a thread of its own and waits for it.
void on_other_thread(const std::function<void()>& body) {
    std::thread(body).join();
}

// Two threads building and freeing the same records at once.  The second owns
// nothing, so every one of its calls fails and the owner's records come out
// whole: each freed exactly once, nothing left behind.
TEST_F(Threads, RecordsMadeAndFreedFromTwoThreadsAreFreedOnceByTheOwner) {
    constexpr int kRounds = 400;
    const int blocks_before = wsim_counters().global_blocks;
    std::vector<HGLOBAL> records(kRounds);
    for (HGLOBAL& h : records) ASSERT_NE(h = qz.QZNEWCHILD(), 0);

    std::atomic<bool> go{false};
    int other_made = 0;
    int other_freed = 0;
    std::thread other([&] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            const HGLOBAL made = qz.QZNEWCHILD();
            other_made += made != 0;
            if (made) qz.QZDELETECHILD(made);
            other_freed += qz.QZDELETECHILD(records[static_cast<size_t>(i)]);
        }
    });
    int freed = 0;
    go.store(true);
    for (int i = 0; i < kRounds; ++i) {
        const HGLOBAL made = qz.QZNEWCHILD(); // no ASSERT: the other thread is still to be joined
        EXPECT_NE(made, 0);
        EXPECT_EQ(qz.QZDELETECHILD(made), 1);
        freed += qz.QZDELETECHILD(records[static_cast<size_t>(i)]);
    }
    other.join();

    EXPECT_EQ(other_made, 0);
    EXPECT_EQ(other_freed, 0);
    EXPECT_EQ(freed, kRounds);
    EXPECT_EQ(wsim_counters().global_blocks, blocks_before);
    EXPECT_EQ(GlobalFlags(records.front()), static_cast<UINT>(GMEM_INVALID_HANDLE));
}

// Calls from a thread that does not own the system, each with the answer it
// gives there: its failure value.
struct ForeignCall {
    const char* name;
    std::function<long()> call;
    long failure;
};

TEST_F(Threads, CallsFromAnotherThreadAnswerTheirFailureValueAndChangeNothing) {
    const HWND w = host::recorder_window("owned", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80);
    ASSERT_NE(w, 0);
    host::pump();
    host::clear_received();
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(block, 0);
    ASSERT_TRUE(PostMessage(w, WM_USER + 7, 1, 2));
    const HDC dc = GetDC(w);
    ASSERT_NE(dc, 0);
    const WsimCounters before = wsim_counters();

    const ForeignCall calls[] = {
        {"GlobalAlloc", [] { return static_cast<long>(GlobalAlloc(GMEM_MOVEABLE, 16)); }, 0},
        {"GlobalLock", [&] { return GlobalLock(block) ? 1L : 0L; }, 0},
        {"GlobalFree", [&] { return static_cast<long>(GlobalFree(block)); },
         static_cast<long>(block)},
        {"GlobalFlags", [&] { return static_cast<long>(GlobalFlags(block)); },
         static_cast<long>(GMEM_INVALID_HANDLE)},
        {"CreateWindow",
         [] {
             return static_cast<long>(
                 CreateWindow("Recorder", "x", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr));
         },
         0},
        {"DestroyWindow", [&] { return static_cast<long>(DestroyWindow(w)); }, FALSE},
        {"IsWindow", [&] { return static_cast<long>(IsWindow(w)); }, FALSE},
        {"SendMessage", [&] { return static_cast<long>(SendMessage(w, WM_USER + 8, 0, 0)); }, 0},
        {"PostMessage", [&] { return static_cast<long>(PostMessage(w, WM_USER + 9, 0, 0)); },
         FALSE},
        {"PeekMessage",
         [] {
             MSG msg{};
             return static_cast<long>(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
         },
         FALSE},
        {"GetPixel", [&] { return static_cast<long>(GetPixel(dc, 1, 1)); }, 0xFFFFFFFFL},
        {"SetCapture", [&] { return static_cast<long>(SetCapture(w)); }, 0},
        {"GetDesktopWindow", [] { return static_cast<long>(GetDesktopWindow()); }, 0},
        {"LoadLibrary", [] { return static_cast<long>(LoadLibrary(KROVETAL_FILE_NAME)); }, 0},
        {"SetWindowsHookEx",
         [] {
             return static_cast<long>(SetWindowsHookEx(
                 WH_MOUSE, [](int16_t, WPARAM, LPARAM) -> LRESULT { return 0; }, 0, 0));
         },
         0},
        {"wsim_counters", [] { return static_cast<long>(wsim_counters().windows); }, 0},
        {"wsim_screen_pixel", [] { return static_cast<long>(wsim_screen_pixel(1, 1)); },
         0xFFFFFFFFL},
    };
    for (const ForeignCall& c : calls) {
        SCOPED_TRACE(c.name);
        long answer = -12345;
        on_other_thread([&] { answer = c.call(); });
        EXPECT_EQ(answer, c.failure);
    }
    RECT rect{1, 2, 3, 4};
    on_other_thread([&] { GetWindowRect(w, &rect); });
    EXPECT_EQ(rect.right - rect.left, 0) << "a failed call leaves no stale rectangle";

    // The owner finds everything as it was.
    const WsimCounters after = wsim_counters();
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.global_blocks, before.global_blocks);
    EXPECT_EQ(after.global_locks, 0);
    EXPECT_EQ(after.queued_messages, before.queued_messages);
    EXPECT_EQ(after.hooks, before.hooks);
    EXPECT_EQ(after.modules, before.modules);
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    EXPECT_EQ(GlobalFree(block), 0);
    host::pump();
    EXPECT_EQ(host::received(w, 0), (std::vector<host::Received>{{w, WM_USER + 7, 1, 2}}));
}

// The libraries' own state is left alone by calls from another thread too: a
// group drag held and a hook measuring, then each call that would end or change
// them made from a second thread, then the owner goes on as if none was made.
struct StateCall {
    const char* name;
    void (*call)(const KrovetalImports& qz, const HolmveraImports& hook, HWND w);
};
const StateCall kStateCalls[] = {
    {"QZBUTTONINITVARIABELS",
     [](const KrovetalImports& qz, const HolmveraImports&, HWND) { qz.QZBUTTONINITVARIABELS(); }},
    {"QZBUTTONMANAGEMESSAGE",
     [](const KrovetalImports& qz, const HolmveraImports&, HWND w) {
         EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(w, WM_LBUTTONUP, 0, MAKELPARAM(15, 15), 0), 0);
     }},
    {"QZBUTTONMULTIPLEWINDOW",
     [](const KrovetalImports& qz, const HolmveraImports&, HWND) {
         const HWND none[] = {0};
         qz.QZBUTTONMULTIPLEWINDOW(none);
     }},
    {"InstallMouseHook",
     [](const KrovetalImports&, const HolmveraImports& hook, HWND) { hook.InstallMouseHook(0); }},
    {"UninstallMouseHook",
     [](const KrovetalImports&, const HolmveraImports& hook, HWND) { hook.UninstallMouseHook(); }},
    {"SetHookVariables", [](const KrovetalImports&, const HolmveraImports& hook,
                            HWND) { hook.SetHookVariables(0, 0, 0); }},
    {"SetChoose",
     [](const KrovetalImports&, const HolmveraImports& hook, HWND) { hook.SetChoose(1); }},
};

TEST_F(Threads, CallsFromAnotherThreadLeaveTheLibrariesStateAlone) {
    const HWND control = host::recorder_window("control", WS_VISIBLE, 500, 400, 100, 60);
    const HWND satellite =
        host::recorder_window("satellite", WS_POPUP | WS_VISIBLE, 400, 50, 50, 50);
    const HWND w = button_window(100, 100, 200, 100);
    forward_par = set_of({child(QZ_TYPE_GROUP_DRAG, 1, 7, 10, 10, 16, 16)});
    hook.InstallMouseHook(control);
    ++installs;
    host::pump();
    for (const StateCall& c : kStateCalls) {
        SCOPED_TRACE(c.name);
        // Every case from the same start, whatever the one before left.
        qz.QZBUTTONINITVARIABELS();
        const HWND group[] = {satellite, 0};
        qz.QZBUTTONMULTIPLEWINDOW(group);
        MoveWindow(satellite, 400, 50, 50, 50, FALSE);
        hook.SetHookVariables(1, 1, 0);
        hook.SetChoose(0);
        host::clear_received();
        move(100 + 15, 100 + 15); // a sample to measure from
        left(true, 100 + 15, 100 + 15);
        on_other_thread([&] { c.call(qz, hook, w); });
        move(100 + 18, 100 + 19);
        left(false, 100 + 18, 100 + 19);
        EXPECT_EQ(sent(w, QZM_GROUPMOVEEND).size(), 1u) << "the drag ends as it began";
        EXPECT_EQ(rect_of(satellite).left, 403);
        EXPECT_EQ(rect_of(satellite).top, 54);
        const auto steps = sent(control, WM_HOLMVERA_STEP);
        EXPECT_TRUE(!steps.empty() && steps.back().lParam == 5)
            << "the hook still measures: the 3-4-5 step, repeated by the release";
        wsim_mouse_button_at(WSIM_RIGHT, TRUE, 300, 300);
        wsim_mouse_button(WSIM_RIGHT, FALSE);
        host::pump();
        EXPECT_EQ(sent(control, WM_HOLMVERA_PICK).size(), 1u) << "picking is still armed";
    }
}

// The thread that resets the desktop owns it from then on; the one that owned
// it before is refused until it resets again.
TEST_F(Threads, AResetHandsTheSystemToTheThreadThatMadeIt) {
    HWND made_there = 0;
    on_other_thread([&] {
        host::fresh_desktop(640, 480);
        made_there = host::recorder_window("there", WS_POPUP, 0, 0, 50, 50);
    });
    EXPECT_NE(made_there, 0);
    EXPECT_FALSE(IsWindow(made_there));
    EXPECT_EQ(wsim_counters().windows, 0);
    BOOL seen_there = FALSE;
    on_other_thread([&] { seen_there = IsWindow(made_there); });
    EXPECT_TRUE(seen_there);
    host::fresh_desktop(640, 480); // back to this thread
    EXPECT_FALSE(IsWindow(made_there));
}

// A refused call is reported on standard error once per process, naming the
// call and why: three refused calls in a child process, whose report is its own.
TEST_F(Threads, ARefusedCallIsReportedOnceNamingTheCall) {
    if (std::getenv("THREADS_REFUSE_THREE")) {
        on_other_thread([] {
            GlobalAlloc(GMEM_MOVEABLE, 16);
            GlobalAlloc(GMEM_MOVEABLE, 16);
            SendMessage(GetDesktopWindow(), WM_NULL, 0, 0);
        });
        ASSERT_NE(GlobalAlloc(GMEM_MOVEABLE, 16), 0) << "the owner is refused nothing";
        return;
    }
    const host::ChildRun run = host::run_in_child("Threads.ARefusedCallIsReportedOnceNamingTheCall",
                                                  {"THREADS_REFUSE_THREE=1"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "winsys: GlobalAlloc called from a thread that does not own the window "
                       "system; the call failed. The window system belongs to the thread that "
                       "last reset the desktop (or made the first call); this is reported once.\n");
}

} // namespace
} // namespace rel
