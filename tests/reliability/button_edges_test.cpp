// Edges of the button library that the mutation check found untested: what
// the host sees after a press that found no set, after a release, at the end
// of a drag, and when a library it keeps mapped is loaded again.
#include "fixture.h"

#include <dlfcn.h>

namespace rel {
namespace {

class ButtonEdges : public Reliability {
  protected:
    void whiten(HWND w) {
        RECT all{0, 0, 200, 100};
        HDC dc = GetDC(w);
        FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
        ReleaseDC(w, dc);
    }
};

TEST_F(ButtonEdges, APressOnASetThatCannotBeLockedLeavesNothingToFollow) {
    const HWND w = button_window(100, 100, 200, 100);
    forward_par = set_of({child(1, 1, 7, 10, 10, 30, 30)});
    ASSERT_EQ(qz.QZDELETEPAR(forward_par), 1);
    EXPECT_EQ(
        qz.QZBUTTONMANAGEMESSAGE(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20), forward_par),
        1);
    EXPECT_EQ(
        qz.QZBUTTONMANAGEMESSAGE(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(90, 90), forward_par), 0)
        << "no button is held";
    EXPECT_EQ(qz.QZBUTTONMANAGEMESSAGE(w, WM_LBUTTONUP, 0, MAKELPARAM(20, 20), forward_par), 1);
}

TEST_F(ButtonEdges, AReleaseForgetsTheHeldIdForTheNextRepaint) {
    const HWND w = button_window(100, 100, 200, 100);
    host::pump();
    forward_par = set_of({child(1, 1, 1, 10, 10, 16, 16)});
    left(true, 100 + 15, 100 + 15);
    left(false, 100 + 15, 100 + 15);
    ASSERT_EQ(sent(w, WM_COMMAND).size(), 1u);
    whiten(w);
    qz.QZBROWSEBUTTONS(w, forward_par);
    EXPECT_EQ(wsim_client_pixel(w, 12, 12), kRed) << "id 1 is not held any more";
}

// A list whose first entry is 0 is an empty group, whatever stands behind it.
TEST_F(ButtonEdges, AGroupListStartingWithZeroMovesNoWindow) {
    const HWND w = button_window(100, 100, 200, 100);
    const HWND other = host::recorder_window("other", WS_POPUP | WS_VISIBLE, 400, 50, 60, 60);
    forward_par = set_of({child(6, 1, 7, 10, 10, 30, 30)});
    HWND list[QZ_GROUP_SIZE] = {0, other, w};
    qz.QZBUTTONMULTIPLEWINDOW(list);
    left(true, 100 + 20, 100 + 20);
    move(100 + 30, 100 + 30);
    left(false, 100 + 30, 100 + 30);
    EXPECT_EQ(rect_of(other).left, 400);
    EXPECT_EQ(rect_of(w).left, 100);
    EXPECT_EQ(sent(w, QZM_GROUPMOVEEND).size(), 1u) << "the drag still starts and ends";
}

// The end of a drag clears every anchor, the first included: a window put in
// the list while the next drag runs, with no anchor taken for it, moves from
// an anchor of 0.
TEST_F(ButtonEdges, TheEndOfADragClearsEveryAnchor) {
    const HWND w = button_window(100, 100, 200, 100);
    const HWND other = host::recorder_window("other", WS_POPUP | WS_VISIBLE, 400, 50, 60, 60);
    forward_par = set_of({child(6, 1, 7, 10, 10, 30, 30)});
    HWND list[QZ_GROUP_SIZE] = {w};
    qz.QZBUTTONMULTIPLEWINDOW(list);
    left(true, 100 + 20, 100 + 20);
    move(100 + 30, 100 + 30);
    left(false, 100 + 30, 100 + 30); // w is now at (110, 110)
    ASSERT_EQ(sent(w, QZM_GROUPMOVEEND).size(), 1u);

    HWND none[QZ_GROUP_SIZE] = {};
    qz.QZBUTTONMULTIPLEWINDOW(none);
    left(true, 110 + 20, 110 + 20); // anchors nothing
    HWND late[QZ_GROUP_SIZE] = {other};
    qz.QZBUTTONMULTIPLEWINDOW(late);
    move(110 + 30, 110 + 25);
    // (400 + 30) - 0 + 400 and (50 + 25) - 0 + 50: the point taken in other's
    // client coordinates, less a zero anchor, added to its left and top.
    EXPECT_EQ(rect_of(other).left, 830);
    EXPECT_EQ(rect_of(other).top, 125);
    left(false, 110 + 30, 110 + 25);
}

// A host that keeps the object mapped (it linked the library, or opened it
// itself) and loads it again after its usage reached 0 gets the state of a
// fresh load: no held button, no group.
TEST_F(ButtonEdges, LoadedAgainWhileStillMappedTheLibraryStartsAfresh) {
    const HWND w = button_window(100, 100, 200, 100);
    const HWND other = host::recorder_window("other", WS_POPUP | WS_VISIBLE, 400, 50, 60, 60);
    host::pump();
    Dl_info info{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(qz.QZNEWPAR), &info));
    void* pinned = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(pinned, nullptr);

    forward_par = set_of({child(1, 1, 5, 10, 10, 16, 16), child(6, 1, 6, 60, 10, 30, 30)});
    HWND list[QZ_GROUP_SIZE] = {other};
    qz.QZBUTTONMULTIPLEWINDOW(list);
    left(true, 100 + 15, 100 + 15); // button 5 held
    krovetal.reset();               // usage 0: the exit entry runs, the object stays
    krovetal = std::make_unique<host::Library>(KROVETAL_FILE_NAME);
    ASSERT_NE(krovetal->handle(), 0);
    KrovetalImports again{};
    ASSERT_EQ(KrovetalImport(krovetal->handle(), &again), nullptr);
    EXPECT_EQ(again.QZNEWPAR, qz.QZNEWPAR) << "the same object, not a fresh copy";

    left(false, 100 + 15, 100 + 15);
    EXPECT_TRUE(sent(w, WM_COMMAND).empty()) << "no button was held after the load";
    whiten(w);
    qz.QZBROWSEBUTTONS(w, forward_par);
    EXPECT_EQ(wsim_client_pixel(w, 12, 12), kRed) << "no id is held";
    left(true, 100 + 70, 100 + 20); // the drag handle
    move(100 + 80, 100 + 30);
    left(false, 100 + 80, 100 + 30);
    EXPECT_EQ(rect_of(other).left, 400) << "the group list was emptied";
    krovetal.reset(); // no reference of winsys's is left: unmapped by our own close
    dlclose(pinned);
}

} // namespace
} // namespace rel
