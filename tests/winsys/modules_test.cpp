// Modules as a host sees them: loading by file name, usage counts, exports, and
// the fixture modules' own account of their load and exit entries.
#include "probe.h"

#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Where LoadLibrary looks first: beside libwinsys.so.
std::string library_path(const char* object) {
    // Asks the dynamic linker which file holds LoadLibrary itself, so the path is right wherever
    // the tests are run from.
    Dl_info info{};
    EXPECT_NE(dladdr(reinterpret_cast<void*>(&LoadLibrary), &info), 0);
    std::string path = info.dli_fname;
    // Keeps the directory with its slash. Without any slash rfind gives npos, which plus 1 wraps
    // to 0, and the bare object name is returned.
    return path.substr(0, path.rfind('/') + 1) + object;
}

// RTLD_NOLOAD yields a handle only if the object is already in the process, so asking does not
// load it. A handle obtained this way counts as one more reference and must be closed again, or
// the check itself would keep the module mapped.
bool mapped(const std::string& object) {
    void* h = dlopen(library_path(object.c_str()).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// A missing export fails the test but does not crash it: the answer is then -1.
intptr_t call(HINSTANCE module, const char* name) {
    FARPROC proc = GetProcAddress(module, name);
    EXPECT_NE(proc, nullptr) << name;
    return proc ? proc() : -1;
}

int loaded_modules() {
    return wsim_counters().modules;
}

// Modules in use survive wsim_reset, so each test has to free what it loads; otherwise usage
// counts would carry over into the next one.
class Modules : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes before the logs are cleared, because it may close a module still waiting
        // for that, and its destructor would otherwise be counted in this test.
        wsim_reset(640, 480);
        probe_reset();
    }
    void TearDown() override { wsim_reset(640, 480); }
    const ProbeLog& testmod() { return probe_log("TESTMOD"); }
};

TEST_F(Modules, LoadStartsModuleOnce) {
    HINSTANCE h = LoadLibrary("TESTMOD.DLL");
    ASSERT_NE(h, 0);
    EXPECT_EQ(testmod().lib_mains, 1);
    EXPECT_EQ(testmod().instance, h);
    EXPECT_EQ(GetModuleUsage(h), 1);
    EXPECT_EQ(loaded_modules(), 1);

    // The case of the name does not matter: each load finds the running module and only raises its
    // usage, from 1 to 4. The four FreeLibrary calls at the end match that.
    for (const char* name : {"testmod.dll", "TestMod.Dll", "TESTMOD.DLL"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadLibrary(name), h);
    }
    EXPECT_EQ(GetModuleUsage(h), 4);
    EXPECT_EQ(testmod().lib_mains, 1);
    EXPECT_EQ(loaded_modules(), 1);
    for (int i = 0; i < 4; ++i) FreeLibrary(h);
}

// A runtime package ships libx.so.0 and no development link libx.so.
TEST_F(Modules, OpensTheRuntimeFileOfTheAbi) {
    HINSTANCE h = LoadLibrary("TESTVER.DLL");
    ASSERT_NE(h, 0);
    EXPECT_EQ(probe_log("TESTVER").lib_mains, 1);
    EXPECT_TRUE(mapped("libtestver.so." + std::to_string(WINSYS_VERSION_MAJOR)));
    FreeLibrary(h);
    EXPECT_EQ(probe_log("TESTVER").weps, 1);
}

TEST_F(Modules, UsageStopsAtItsLargestValue) {
    HINSTANCE h = LoadLibrary("TESTMOD.DLL");
    while (GetModuleUsage(h) < 0x7FFF) ASSERT_EQ(LoadLibrary("TESTMOD.DLL"), h);
    // One load more at 32767 is refused and leaves the count as it was. That is why exactly 0x7FFF
    // calls of FreeLibrary bring it to 0 and run the exit entry once.
    EXPECT_EQ(LoadLibrary("TESTMOD.DLL"), 0);
    EXPECT_EQ(GetModuleUsage(h), 0x7FFF);
    for (int i = 0; i < 0x7FFF; ++i) FreeLibrary(h);
    EXPECT_EQ(testmod().weps, 1);
}

TEST_F(Modules, ExitEntryRunsOnceAtUsageZero) {
    HINSTANCE h = LoadLibrary("TESTMOD.DLL");
    // The module loads itself from its own code and gets the same handle, which counts as a second
    // use like any other.
    ASSERT_EQ(static_cast<HINSTANCE>(call(h, "LOADSELF")), h);
    EXPECT_EQ(GetModuleUsage(h), 2);

    FreeLibrary(h);
    EXPECT_EQ(GetModuleUsage(h), 1);
    EXPECT_EQ(testmod().weps, 0);

    FreeLibrary(h);
    EXPECT_EQ(testmod().weps, 1) << "its own FreeLibrary from the exit entry starts no second exit";
    EXPECT_EQ(testmod().wep_parameter, 0);
    // The usage is already 0 when the exit entry runs.
    EXPECT_EQ(testmod().usage_at_wep, 0);
    // From here the handle is dead to every lookup, whether or not the object is still mapped.
    EXPECT_EQ(GetModuleUsage(h), 0);
    EXPECT_EQ(GetModuleHandle("TESTMOD"), 0);
    EXPECT_EQ(GetProcAddress(h, "COUNTCALL"), nullptr);
    EXPECT_EQ(loaded_modules(), 0);

    // Freeing the dead handle again is ignored and must not run the exit entry a second time.
    FreeLibrary(h);
    EXPECT_EQ(testmod().weps, 1);
}

TEST_F(Modules, ClosedAtTheNextSafePointAndReloadedFresh) {
    HINSTANCE h = LoadLibrary("TESTMOD.DLL");
    // The counter lives in the module's own data, so its answer tells a fresh copy, which starts
    // at 1, from one that stayed mapped.
    EXPECT_EQ(call(h, "COUNTCALL"), 1);
    EXPECT_EQ(call(h, "COUNTCALL"), 2);
    FreeLibrary(h);
    EXPECT_TRUE(mapped("libtestmod.so")) << "closing waits for a safe point";
    EXPECT_EQ(testmod().destructors, 0);

    // This load is a safe point: the old copy is closed first, hence the one destructor, and the
    // module is then mapped and started anew.
    HINSTANCE again = LoadLibrary("TESTMOD.DLL");
    ASSERT_NE(again, 0);
    EXPECT_EQ(testmod().destructors, 1);
    EXPECT_EQ(testmod().lib_mains, 2);
    EXPECT_EQ(call(again, "COUNTCALL"), 1) << "a fresh copy of its data";
    FreeLibrary(again);

    // A reset is a safe point too, and here nothing loads the module again.
    wsim_reset(640, 480);
    EXPECT_FALSE(mapped("libtestmod.so"));
    EXPECT_EQ(testmod().destructors, 2);
}

TEST_F(Modules, FreeingItselfKeepsItsCodeMapped) {
    HINSTANCE h = LoadLibrary("TESTMOD.DLL");
    FARPROC free_self = GetProcAddress(h, "FREESELF");
    ASSERT_NE(free_self, nullptr);
    // The export drops the last usage while it is still running. Unmapping the module at that
    // moment would remove the code it has to return to.
    EXPECT_EQ(free_self(), 1) << "it ran on after its last FreeLibrary";
    EXPECT_EQ(testmod().weps, 1);
    EXPECT_EQ(GetModuleUsage(h), 0);
    EXPECT_TRUE(mapped("libtestmod.so"));
    wsim_reset(640, 480);
    EXPECT_FALSE(mapped("libtestmod.so"));
}

TEST_F(Modules, ReloadingItselfFromItsOwnCode) {
    HINSTANCE h = LoadLibrary("TESTMOD.DLL");
    call(h, "COUNTCALL");
    // LoadLibrary normally closes freed modules first, but this call comes from the module's own
    // code. It is therefore started again in place, with one exit and a second load entry but no
    // destructor.
    auto again = static_cast<HINSTANCE>(call(h, "RELOADSELF"));
    ASSERT_NE(again, 0);
    EXPECT_EQ(testmod().weps, 1);
    EXPECT_EQ(testmod().lib_mains, 2);
    EXPECT_EQ(testmod().destructors, 0) << "not closed under its own feet";
    EXPECT_EQ(GetModuleUsage(again), 1);
    // A fresh copy would answer 1 here.
    EXPECT_EQ(call(again, "COUNTCALL"), 3) << "the same copy, still mapped";
    FreeLibrary(again);
    wsim_reset(640, 480);
    EXPECT_FALSE(mapped("libtestmod.so"));
}

TEST_F(Modules, RefusedNamesAndMissingFiles) {
    // TESTMOD.DLL itself can be loaded, so its variants here fail by their form: no extension, a
    // wrong one, or a path or drive in front.
    const char* names[] = {nullptr,
                           "",
                           ".DLL",
                           "TESTMOD",
                           "TESTMOD.EXE",
                           "TESTMOD.DLL.so",
                           "lib/TESTMOD.DLL",
                           "..\\TESTMOD.DLL",
                           "C:TESTMOD.DLL",
                           "ABSENT.DLL",
                           "NOREG.DLL",
                           "TESTREF.DLL"};
    for (const char* name : names) {
        SCOPED_TRACE(name ? name : "(null)");
        EXPECT_EQ(LoadLibrary(name), 0);
    }
    EXPECT_EQ(testmod().lib_mains, 0);
    // TESTREF is found and its load entry does run, but the load is refused afterwards. It gets no
    // exit entry and no handle, and it is unmapped without waiting for a reset.
    EXPECT_EQ(probe_log("TESTREF").lib_mains, 1);
    EXPECT_EQ(probe_log("TESTREF").weps, 0) << "a refused load has no exit";
    EXPECT_EQ(GetModuleHandle("TESTREF"), 0);
    EXPECT_FALSE(mapped("libtestref.so"));
    EXPECT_FALSE(mapped("libnoreg.so"));
    EXPECT_EQ(loaded_modules(), 0);
}

TEST_F(Modules, LoadFault) {
    HINSTANCE h = LoadLibrary("TESTMOD.DLL");
    // Fails the very next load. The module is already running, and its usage must not rise for a
    // load that was refused.
    wsim_fail(WSIM_FAULT_LOAD_LIBRARY, 0, 1);
    EXPECT_EQ(LoadLibrary("TESTMOD.DLL"), 0);
    EXPECT_EQ(GetModuleUsage(h), 1);
    FreeLibrary(h);
    wsim_fail(WSIM_FAULT_LOAD_LIBRARY, 0, 1);
    EXPECT_EQ(LoadLibrary("TESTMOD.DLL"), 0);
    // The failed load was still a safe point: the copy freed just before it is gone, and no new
    // one was started.
    EXPECT_FALSE(mapped("libtestmod.so"));
    EXPECT_EQ(testmod().lib_mains, 1);
    // The fault was good for one failure only, so the same call now succeeds.
    h = LoadLibrary("TESTMOD.DLL");
    EXPECT_NE(h, 0);
    FreeLibrary(h);
}

TEST_F(Modules, ExportsByNameInAnyCaseAndByOrdinal) {
    HINSTANCE h = LoadLibrary("TESTMOD.DLL");
    FARPROC count = GetProcAddress(h, "COUNTCALL");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(GetProcAddress(h, "countcall"), count);
    EXPECT_EQ(GetProcAddress(h, "CountCall"), count);
    // MAKEINTRESOURCE carries the ordinal in the pointer value itself, in place of a name; 2 is
    // the ordinal of COUNTCALL.
    EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(2)), count);
    // No thunk is made: the procedure comes back unchanged.
    EXPECT_EQ(MakeProcInstance(count, h), count);
    // Names must match whole, so neither a shorter nor a longer one finds COUNTCALL. Ordinals
    // without an export, a null name and handles that are no module give null as well.
    struct Absent {
        HMODULE module;
        LPCSTR name;
    } absent[] = {{h, "COUNT"},
                  {h, "COUNTCALLS"},
                  {h, MAKEINTRESOURCE(1)},
                  {h, MAKEINTRESOURCE(99)},
                  {h, nullptr},
                  {0, "COUNTCALL"},
                  {static_cast<HMODULE>(h + 1), "COUNTCALL"}};
    for (const Absent& a : absent) EXPECT_EQ(GetProcAddress(a.module, a.name), nullptr);
    FreeLibrary(h);
}

TEST_F(Modules, HandleAndFileNameLookup) {
    HINSTANCE h = LoadLibrary("TESTMOD.DLL");
    // Unlike LoadLibrary, this lookup also takes the name without its extension.
    for (const char* name : {"TESTMOD", "testmod", "TESTMOD.DLL", "TestMod.dll"})
        EXPECT_EQ(GetModuleHandle(name), h) << name;
    // The cast gives the null the same type as the strings; a bare nullptr would keep the list
    // from having one element type.
    for (const char* name : {"TESTMO", "TESTMOD.D", "", static_cast<const char*>(nullptr)})
        EXPECT_EQ(GetModuleHandle(name), 0);

    char buffer[32];
    // The count leaves out the terminating null: 11 for the whole name, and 4 when a buffer of 5
    // cuts it to "TEST". The name has no directory in front.
    EXPECT_EQ(GetModuleFileName(h, buffer, sizeof buffer), 11);
    EXPECT_STREQ(buffer, "TESTMOD.DLL");
    EXPECT_EQ(GetModuleFileName(h, buffer, 5), 4);
    EXPECT_STREQ(buffer, "TEST");
    EXPECT_EQ(GetModuleFileName(h, buffer, 0), 0);
    EXPECT_EQ(GetModuleFileName(0, buffer, sizeof buffer), 0);
    FreeLibrary(h);
}

TEST_F(Modules, HandlesOfOtherKindsFailAlike) {
    HINSTANCE module = LoadLibrary("TESTMOD.DLL");
    HGLOBAL block = GlobalAlloc(GHND, 8);
    EXPECT_EQ(GlobalLock(module), nullptr);
    // GlobalFree reports failure by returning the handle it was given; success would be 0.
    EXPECT_EQ(GlobalFree(module), module);
    EXPECT_EQ(GlobalFlags(module), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalSize(module), 0u);
    EXPECT_EQ(GetModuleUsage(block), 0);
    EXPECT_EQ(GetProcAddress(block, "COUNTCALL"), nullptr);
    // Does nothing to a memory block. The checks below show that both the block and the module
    // came through the mixed calls intact.
    FreeLibrary(block);
    char buffer[16];
    EXPECT_EQ(GetModuleFileName(block, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetModuleUsage(module), 1);
    EXPECT_EQ(GlobalSize(block), 8u);
    FreeLibrary(module);
}

TEST_F(Modules, FreshDesktopKeepsLoadedModules) {
    HINSTANCE h = LoadLibrary("TESTMOD.DLL");
    LoadLibrary("TESTMOD.DLL");
    call(h, "COUNTCALL");
    // A new desktop of another size, but the module keeps its usage of 2 and its data, so the next
    // COUNTCALL answers 2 and not 1.
    wsim_reset(800, 600);
    EXPECT_EQ(GetModuleUsage(h), 2);
    EXPECT_EQ(loaded_modules(), 1);
    EXPECT_EQ(call(h, "COUNTCALL"), 2);
    // The module's handle is not issued again to anything else.
    for (int i = 0; i < 8; ++i) EXPECT_NE(GlobalAlloc(GHND, 1), h);
    FreeLibrary(h);
    FreeLibrary(h);
}

// A module the host opened itself stays mapped at usage 0 and can be started again.
TEST_F(Modules, ModuleOpenedByTheHost) {
    void* object = dlopen(library_path("libtestlnk.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(object, nullptr);
    // A reference to the live log, so the checks below see each count as it changes.
    const ProbeLog& log = probe_log("TESTLNK");
    HMODULE h = GetModuleHandle("TESTLNK");
    ASSERT_NE(h, 0);
    EXPECT_EQ(log.lib_mains, 1);
    // The host's dlopen was enough to start the module with a usage of 1. The LoadLibrary below
    // makes it 2, so two calls of FreeLibrary reach the exit entry.
    EXPECT_EQ(GetModuleUsage(h), 1);
    EXPECT_EQ(LoadLibrary("testlnk.dll"), h);
    EXPECT_EQ(call(h, "COUNTCALL"), 1);
    FreeLibrary(h);
    FreeLibrary(h);
    EXPECT_EQ(log.weps, 1);
    EXPECT_EQ(GetModuleUsage(h), 0);
    wsim_reset(640, 480);
    // The reset cannot unmap the object while the host's own dlopen reference holds it.
    EXPECT_EQ(log.destructors, 0);

    HINSTANCE again = LoadLibrary("TESTLNK.DLL");
    ASSERT_NE(again, 0);
    EXPECT_EQ(log.lib_mains, 2);
    EXPECT_EQ(GetModuleUsage(again), 1);
    EXPECT_EQ(call(again, "COUNTCALL"), 2) << "its data was never reloaded";

    // Closed behind our back while in use: its handle goes with it.
    dlclose(object);
    // The destructor ran at once, although the module was in use: the host's reference was the
    // only one left. The handle, its exports and the module count go with it, and no FreeLibrary
    // is needed.
    EXPECT_EQ(log.destructors, 1);
    EXPECT_EQ(GetModuleUsage(again), 0);
    EXPECT_EQ(GetProcAddress(again, "COUNTCALL"), nullptr);
    EXPECT_EQ(loaded_modules(), 0);
    EXPECT_FALSE(mapped("libtestlnk.so"));
}

} // namespace
