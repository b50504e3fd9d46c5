// The module as a host finds it: its file name, its fourteen exports by name
// and by ordinal, and its exit entry.
#include "fixture.h"

#include <cctype>
#include <cstring>
#include <dlfcn.h>

namespace kv {
namespace {

struct Entry {
    WORD ordinal;
    const char* name;
};
constexpr Entry kTable[] = {
    {1, "WEP"},
    {2, "QZBUTTONINITVARIABELS"},
    {3, "QZBUTTONMANAGEMESSAGE"},
    {4, "QZNEWPAR"},
    {5, "QZINITPAR"},
    {6, "QZDELETEPAR"},
    {7, "QZNEWCHILD"},
    {8, "QZINITCHILD"},
    {9, "QZDELETECHILD"},
    {10, "QZFINDCHILD"},
    {11, "QZADDCHILD"},
    {12, "QZBROWSEBUTTONS"},
    {13, "QZSETCHILDENABLEDISABLE"},
    {14, "QZBUTTONMULTIPLEWINDOW"},
};

using Exports = ButtonTest;

TEST_F(Exports, EveryExportIsFoundByNameAndByOrdinalAndTheyAgree) {
    const HMODULE module = library->handle();
    for (const Entry& e : kTable) {
        const FARPROC by_name = GetProcAddress(module, e.name);
        const FARPROC by_ordinal = GetProcAddress(module, MAKEINTRESOURCE(e.ordinal));
        std::string lower = e.name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(by_name, nullptr) << e.name;
        EXPECT_EQ(by_name, by_ordinal) << e.name << " and ordinal " << e.ordinal;
        EXPECT_EQ(GetProcAddress(module, lower.c_str()), by_name) << lower;
    }
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCE(0)), nullptr);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCE(15)), nullptr);
    EXPECT_EQ(GetProcAddress(module, "LibMain"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "QZDRAWBUTTON"), nullptr);
}

TEST_F(Exports, TheModuleAnswersToItsNameAndFileName) {
    EXPECT_EQ(GetModuleHandle("KROVETAL"), library->handle());
    EXPECT_EQ(GetModuleHandle("krovetal.dll"), library->handle());
    char name[32] = {};
    EXPECT_GT(GetModuleFileName(library->handle(), name, sizeof name), 0);
    EXPECT_STREQ(name, "KROVETAL.DLL");
}

TEST_F(Exports, LoadingTwiceSharesOneModuleAndOneState) {
    const HBITMAP red = solid(10, 10, kRed);
    const HGLOBAL par = set_of({child(1, 1, 5, red, red, 10, 10, 10, 10)});
    forward_par = par;
    press(12, 12);
    {
        host::Library again(KROVETAL_FILE_NAME);
        EXPECT_EQ(again.handle(), library->handle());
        EXPECT_EQ(GetModuleUsage(library->handle()), 2);
        // The second load shares the state: the press above is still followed.
        release(12, 12);
        EXPECT_EQ(commands(), (std::vector<std::pair<WPARAM, LPARAM>>{{5, 9999}}));
    }
    EXPECT_EQ(GetModuleUsage(library->handle()), 1);
}

// A host that linked the library keeps it mapped after its usage drops to 0;
// the next load starts from the state of a fresh load all the same.
TEST_F(Exports, ALoadAfterTheLastFreeStartsFromAFreshState) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(qz.WEP.address), &info), 0);
    void* mapped = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(mapped, nullptr);
    const HBITMAP red = solid(10, 10, kRed);
    const HGLOBAL par = set_of({child(1, 1, 5, red, red, 10, 10, 10, 10)});
    const LPARAM on = MAKELPARAM(12, 12), off = MAKELPARAM(50, 50);
    EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONDOWN, MK_LBUTTON, on, par), 1);
    ASSERT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_MOUSEMOVE, MK_LBUTTON, off, par), 1);
    library.reset();
    library.emplace(KROVETAL_FILE_NAME);
    KrovetalImports again{};
    ASSERT_EQ(KrovetalImport(library->handle(), &again), nullptr);
    ASSERT_EQ(again.WEP, qz.WEP.address) << "still mapped";
    EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_MOUSEMOVE, MK_LBUTTON, off, par), 0)
        << "no button followed any more";
    EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(window, WM_LBUTTONUP, 0, on, par), 1);
    host::pump();
    EXPECT_TRUE(commands().empty());
    dlclose(mapped);
}

TEST_F(Exports, WepAnswersOneWhateverItIsGiven) {
    for (int16_t value : {0, 1, -1, 2, 32767, -32768}) EXPECT_EQ(qz.WEP(value), 1) << value;
}

} // namespace
} // namespace kv
