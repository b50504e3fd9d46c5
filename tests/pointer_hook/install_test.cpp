// Installation, removal and settings of the pointer hook, seen as a host sees
// them: usage counts, installed hooks, and what reaches the control window.
#include "hook_fixture.h"

#include <dlfcn.h>

namespace hooktest {
namespace {

using Install = HookTest;

int hooks() {
    return wsim_counters().hooks;
}

TEST_F(Install, ExportsByNameAndOrdinalAgree) {
    const struct {
        WORD ordinal;
        const char* name;
    } table[] = {{1, "WEP"},
                 {2, "MOUSEHOOK"},
                 {3, "INSTALLMOUSEHOOK"},
                 {4, "UNINSTALLMOUSEHOOK"},
                 {5, "SETHOOKVARIABLES"},
                 {6, "SETCHOOSE"},
                 {7, "FETCHTOPPARENT"}};
    for (const auto& e : table) {
        const FARPROC by_name = GetProcAddress(module(), e.name);
        EXPECT_NE(by_name, nullptr) << e.name;
        EXPECT_EQ(GetProcAddress(module(), MAKEINTRESOURCE(e.ordinal)), by_name) << e.name;
    }
    EXPECT_EQ(GetProcAddress(module(), MAKEINTRESOURCE(8)), nullptr);
    EXPECT_EQ(GetProcAddress(module(), "CalculateDiagonal"), nullptr);
}

TEST_F(Install, WepAnswersOneAndKeepsTheHook) {
    const HOLMVERA_WEP_PROC wep = hv.WEP;
    install(control);
    hv.SetHookVariables(0, 1, 0);
    for (int16_t parameter : {0, 1, -7, 0x7FFF}) EXPECT_EQ(wep(parameter), 1);
    EXPECT_EQ(hooks(), 1);
    move({100, 100});
    move({103, 104});
    EXPECT_EQ(steps(), std::vector<LPARAM>{5});
}

TEST_F(Install, UsageRisesByOneWhileInstalled) {
    const int16_t base = GetModuleUsage(module());
    EXPECT_EQ(hooks(), 0);
    install(control);
    EXPECT_EQ(GetModuleUsage(module()), base + 1);
    EXPECT_EQ(hooks(), 1);
    uninstall();
    EXPECT_EQ(GetModuleUsage(module()), base);
    EXPECT_EQ(hooks(), 0);
    install(control);
    EXPECT_EQ(GetModuleUsage(module()), base + 1);
    EXPECT_EQ(hooks(), 1);
    uninstall();
    EXPECT_EQ(GetModuleUsage(module()), base);
    EXPECT_EQ(hooks(), 0);
}

TEST_F(Install, RemovalWithoutInstallationTakesNothing) {
    const int16_t base = GetModuleUsage(module());
    uninstall();
    EXPECT_EQ(GetModuleUsage(module()), base);
    install(control);
    uninstall();
    uninstall(); // one too many
    EXPECT_EQ(GetModuleUsage(module()), base);
    EXPECT_EQ(hooks(), 0);
    // The host's own reference is untouched: the library still works.
    install(control);
    hv.SetHookVariables(1, 0, 0);
    click(WSIM_RIGHT, kInClient);
    EXPECT_EQ(picks(), std::vector<HWND>{target});
}

TEST_F(Install, EachRemovalUndoesItsOwnInstallation) {
    const int16_t base = GetModuleUsage(module());
    const HWND second = host::recorder_window("second", WS_VISIBLE, 500, 300, 120, 60);
    install(control);
    install(second);
    EXPECT_EQ(GetModuleUsage(module()), base + 2);
    EXPECT_EQ(hooks(), 2);
    hv.SetHookVariables(0, 1, 0);
    move({100, 100});
    move({103, 104});
    // The newer installation's hook runs and does not chain to the older one.
    EXPECT_EQ(steps(second), std::vector<LPARAM>{5});
    EXPECT_EQ(steps(control), std::vector<LPARAM>{});
    uninstall();
    EXPECT_EQ(GetModuleUsage(module()), base + 1);
    EXPECT_EQ(hooks(), 1);
    uninstall();
    EXPECT_EQ(GetModuleUsage(module()), base);
    EXPECT_EQ(hooks(), 0);
}

TEST_F(Install, FailedSelfLoadInstallsNothingAndRemovalReleasesNothing) {
    const int16_t base = GetModuleUsage(module());
    wsim_fail(WSIM_FAULT_LOAD_LIBRARY, 0, 1);
    install(control);
    EXPECT_EQ(GetModuleUsage(module()), base);
    EXPECT_EQ(hooks(), 0);
    hv.SetHookVariables(1, 1, 0);
    move({100, 100});
    move({103, 104});
    click(WSIM_RIGHT, kInClient);
    EXPECT_TRUE(steps().empty());
    EXPECT_TRUE(picks().empty());
    uninstall();
    EXPECT_EQ(GetModuleUsage(module()), base);
    // The next installation works as usual.
    install(control);
    EXPECT_EQ(GetModuleUsage(module()), base + 1);
    EXPECT_EQ(hooks(), 1);
}

TEST_F(Install, RemovalAfterAFailedSelfLoadLeavesTheEarlierInstallation) {
    const int16_t base = GetModuleUsage(module());
    install(control);
    wsim_fail(WSIM_FAULT_LOAD_LIBRARY, 0, 1);
    install(control);
    EXPECT_EQ(GetModuleUsage(module()), base + 1);
    uninstall(); // the failed one's: nothing to give back
    EXPECT_EQ(GetModuleUsage(module()), base + 1);
    EXPECT_EQ(hooks(), 1);
    hv.SetHookVariables(0, 1, 0);
    move({100, 100});
    move({103, 104});
    EXPECT_EQ(steps(), std::vector<LPARAM>{5});
    uninstall();
    EXPECT_EQ(GetModuleUsage(module()), base);
    EXPECT_EQ(hooks(), 0);
}

// However many installations a host makes without a removal, each takes its
// hook and its reference, and each removal gives back exactly its own.
TEST_F(Install, EveryInstallationOfManyTakesAndGivesBackItsOwn) {
    constexpr int kInstallations = 300;
    const int16_t base = GetModuleUsage(module());
    for (int i = 0; i < kInstallations; ++i) install(control);
    EXPECT_EQ(GetModuleUsage(module()), base + kInstallations);
    EXPECT_EQ(hooks(), kInstallations);
    for (int i = kInstallations; i > 0; --i) {
        uninstall();
        ASSERT_EQ(GetModuleUsage(module()), base + i - 1);
        ASSERT_EQ(hooks(), i - 1);
    }
}

// An installation that cannot be recorded takes nothing, like a failed
// self-load; so does every installation after it until its removal, since
// removals undo the newest first.  Then installing works again.
TEST_F(Install, AnInstallationThatCannotBeRecordedTakesNothing) {
    const int16_t base = GetModuleUsage(module());
    fail_allocations(1);
    install(control);
    ASSERT_EQ(fail_allocations(0), 0) << "the installation allocated nothing";
    EXPECT_EQ(GetModuleUsage(module()), base);
    EXPECT_EQ(hooks(), 0);
    install(control);
    EXPECT_EQ(GetModuleUsage(module()), base);
    EXPECT_EQ(hooks(), 0);
    uninstall();
    uninstall();
    EXPECT_EQ(GetModuleUsage(module()), base);

    install(control);
    EXPECT_EQ(GetModuleUsage(module()), base + 1);
    EXPECT_EQ(hooks(), 1);
}

// A host that keeps the object mapped (as one that links the library does)
// and lets the usage fall to 0 with installations in place: their hooks and
// references went with the module, so loaded again over the same static data
// the library has none of them left to track or undo.
TEST_F(Install, LoadedAgainWhileMappedNoInstallationOfBeforeIsLeft) {
    constexpr int kInstalled = 65;
    Dl_info info{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(hv.InstallMouseHook), &info));
    struct Pin {
        void* object;
        ~Pin() {
            if (object) dlclose(object);
        }
    } pin{dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD)};
    ASSERT_NE(pin.object, nullptr);
    for (int i = 0; i < kInstalled; ++i) install(control);
    const HINSTANCE before = module();
    while (GetModuleUsage(before) > 0) FreeLibrary(before);
    outstanding = 0;
    ASSERT_EQ(hooks(), 0);

    lib = std::make_unique<host::Library>("HOLMVERA.DLL");
    ASSERT_NE(module(), 0);
    HolmveraImports again{};
    ASSERT_EQ(HolmveraImport(module(), &again), nullptr);
    ASSERT_EQ(again.InstallMouseHook, hv.InstallMouseHook) << "the same object, not a fresh copy";
    const int16_t base = GetModuleUsage(module());
    for (int i = 0; i < kInstalled; ++i) install(control);
    EXPECT_EQ(GetModuleUsage(module()), base + kInstalled);
    EXPECT_EQ(hooks(), kInstalled);
    for (int i = 0; i < kInstalled; ++i) uninstall();
    EXPECT_EQ(GetModuleUsage(module()), base);
    EXPECT_EQ(hooks(), 0);
    lib.reset();
}

TEST_F(Install, HookKeepsTheModuleLoadedAfterTheHostLetsGo) {
    install(control);
    hv.SetHookVariables(0, 1, 0);
    const HINSTANCE held = module();
    lib.reset();
    EXPECT_EQ(GetModuleUsage(held), 1);
    EXPECT_EQ(GetModuleHandle("HOLMVERA"), held);
    move({100, 100});
    move({103, 104});
    EXPECT_EQ(steps(), std::vector<LPARAM>{5});
    hv.UninstallMouseHook();
    outstanding = 0;
    host::pump();
    EXPECT_EQ(GetModuleHandle("HOLMVERA"), 0);
    EXPECT_EQ(hooks(), 0);
    // Nothing is left to report.
    host::clear_received();
    move({200, 200});
    EXPECT_TRUE(steps().empty());
}

// A control window that, handling a step report, removes the hook, lets go of
// the library and runs a message loop: the hook's code is still on the stack
// below it, so the library must stay mapped until the hook has returned.
struct LetGo {
    HOLMVERA_UNINSTALLMOUSEHOOK_PROC uninstall = nullptr;
    HINSTANCE module = 0;
    bool armed = false;
} let_go;
LRESULT letting_go_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HOLMVERA_STEP && let_go.armed) {
        let_go.armed = false;
        let_go.uninstall();
        FreeLibrary(let_go.module);
        host::pump();
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(Install, HostLettingGoInsideAStepReportLeavesTheHookToReturn) {
    const HWND letting_go = host::window_with_proc("LettingGo", letting_go_proc, 500, 300, 100, 50);
    ASSERT_NE(letting_go, 0);
    install(letting_go);
    hv.SetHookVariables(1, 1, 0);
    move({100, 100});
    let_go = {hv.UninstallMouseHook, module(), true};
    move({103, 104});
    EXPECT_FALSE(let_go.armed);
    // The host's reference went in the handler; the module goes once the
    // hook has returned.
    outstanding = 0;
    host::pump();
    EXPECT_EQ(GetModuleHandle("HOLMVERA"), 0);
    EXPECT_EQ(hooks(), 0);
    EXPECT_EQ(host::received(target, WM_MOUSEMOVE).size(), 2u);
}

TEST_F(Install, SettingsBeforeInstallationDoNotLast) {
    hv.SetHookVariables(1, 1, 0);
    install(control);
    move({100, 100});
    move({103, 104});
    click(WSIM_RIGHT, kInClient);
    EXPECT_TRUE(steps().empty());
    EXPECT_TRUE(picks().empty());
}

TEST_F(Install, ModeValuesOtherThanTheDefinedOnesAreOff) {
    install(control);
    for (int16_t measure : {0, 2, -1, 0x100 | 1}) {
        host::clear_received();
        hv.SetHookVariables(0, measure, 0);
        move({100, 100});
        move({103, 104});
        EXPECT_TRUE(steps().empty()) << "measuring mode " << measure;
    }
    for (int16_t right : {0, 5, -1, 0x100 | 1}) {
        host::clear_received();
        hv.SetHookVariables(right, 0, 0);
        click(WSIM_RIGHT, kInClient);
        EXPECT_TRUE(picks().empty()) << "right-click mode " << right;
    }
}

TEST_F(Install, DistanceArgumentChangesNothing) {
    for (LONG distance : {0, 1, -1, 100000}) {
        host::clear_received();
        install(control);
        hv.SetHookVariables(2, 1, distance);
        move({100, 100});
        move({103, 104});
        click(WSIM_RIGHT, {103, 104}, {VK_SHIFT});
        move({103, 104}); // a zero step: the next round starts from no length
        uninstall();
        EXPECT_EQ(steps(), (std::vector<LPARAM>{5, 5, 5})) << "distance " << distance;
        EXPECT_EQ(picks(), std::vector<HWND>{target}) << "distance " << distance;
    }
}

TEST_F(Install, ReinstallationResetsSettingsAndKeepsTheLastLength) {
    install(control);
    hv.SetHookVariables(1, 1, 0);
    move({100, 100});
    move({103, 104});
    click(WSIM_RIGHT, {103, 104});
    ASSERT_EQ(picks(), std::vector<HWND>{target}); // picking now suppressed
    uninstall();

    const HWND other = host::recorder_window("other", WS_VISIBLE, 500, 300, 120, 60);
    install(other);
    host::clear_received();
    // Both modes are off until the host sets them again.
    move({150, 150});
    click(WSIM_RIGHT, kInClient);
    EXPECT_TRUE(steps(other).empty());
    EXPECT_TRUE(picks(other).empty());

    hv.SetHookVariables(1, 1, 0);
    // The last length survives: button messages repeat it, and so does the
    // first move, which only takes a sample.
    click(WSIM_LEFT, kInClient);
    EXPECT_EQ(steps(other), (std::vector<LPARAM>{5, 5}));
    move({206, 208});
    EXPECT_EQ(steps(other), (std::vector<LPARAM>{5, 5, 5}));
    move({212, 216});
    EXPECT_EQ(steps(other), (std::vector<LPARAM>{5, 5, 5, 10}));
    // Picking was armed again by the installation.
    click(WSIM_RIGHT, {212, 216});
    EXPECT_EQ(picks(other), std::vector<HWND>{target});
    // The old control window hears nothing more.
    EXPECT_TRUE(steps(control).empty());
    EXPECT_TRUE(picks(control).empty());
}

TEST_F(Install, RemovalStopsTheReports) {
    install(control);
    hv.SetHookVariables(1, 1, 0);
    move({100, 100});
    move({103, 104});
    uninstall();
    host::clear_received();
    move({120, 120});
    click(WSIM_RIGHT, kInClient);
    EXPECT_TRUE(steps().empty());
    EXPECT_TRUE(picks().empty());
}

} // namespace
} // namespace hooktest
