#!/usr/bin/env python3
"""Writes the seed corpora of the fuzzers.

fuzz/corpus/host_ops: each seed is a short host session in the fuzzer's own
encoding (ops.cpp): one opcode byte, then the bytes each operation reads.  The
opcodes follow the order of the Op enumeration there; keep the two in step.

fuzz/corpus/recording: pointer recordings after one control byte (recording.cpp: 0 reads
the rest once).  The seeds "sample" and "edges" are kept as committed.
"""
import os

OPS = ("NewPar NewChild InitPar InitChild DeletePar DeleteChild AddChild FindChild SetEnable "
       "InitVariables Browse ManageMessage MultipleWindow AssignSet BuildSet CreateWin DestroyWin "
       "MoveWin ShowWin CreateBmp DeleteBmp Mouse Key Time Load Free Install Uninstall "
       "SetVariables SetChoose FetchTopParent MouseHookDirect Wep Fault Limits Pump ResetHooked Nest "
       "Picture").split()
OP = {name: i for i, name in enumerate(OPS)}


def op(name, *args):
    return bytes([OP[name]]) + b"".join(args)


def u8(v):
    return bytes([v & 0xFF])


def u16(v):
    return bytes([v & 0xFF, (v >> 8) & 0xFF])


def pooled(i):  # a handle from the pool of the kind wanted, by index
    return u8(0) + u8(i)


def zero_handle():
    return u8(0xF8)  # another kind, case 0: handle 0


SCREEN_W, SCREEN_H = 160, 120  # the fuzzer's desktop (kScreenW, kScreenH)


def coord(v, span):
    """A coordinate the fuzzer reads back as about v / 4: the sessions below
    are laid out for a 640 x 480 screen (span 640 or 480), the fuzzer's
    desktop is a quarter of that."""
    new_span = SCREEN_W if span in (640, 600, 400, 300) else SCREEN_H
    v //= 4
    return u8(min(223, v * 224 // new_span + (1 if (v * 224) % new_span else 0)))


def small(v):  # value16 of 0..63
    return u8(v)


def window(style, parent, x, y, w, h):
    kinds = {"caption": 0, "popup": 1, "child": 2, "owned": 3}
    t = 1 | (kinds[style] << 1)
    out = u8(t) + u8(1)
    if style != "caption":
        out += parent
    return op("CreateWin", out + coord(x, 600) + coord(y, 440) + coord(w, 400) + coord(h, 300))


def bitmap(w, h, seed):
    return op("CreateBmp", u8(w - 1), u8(h - 1), seed.to_bytes(4, "little"))


def build_set(n, window_index, types):
    out = u8(n - 1)
    for i in range(n):
        out += coord(20 + 40 * i, 300) + coord(20, 200) + u8(types[i % len(types)]) + u8(1)
        out += u8(0) + u8(1) + u8(30) + u8(30)
    return op("BuildSet", out + u8(window_index))


def mouse(kind, x, y, down=False, extra=b""):
    t = {"move": 0, "left": 1, "right": 2, "click": 3}[kind] | (4 if down else 0)
    return op("Mouse", u8(t) + coord(x, 640) + coord(y, 480) + extra)


def key(vk_index, down):
    return op("Key", u8(vk_index | (0x40 if down else 0)))


def reset_hooked(install_on=None, drop_move=None, pick_mode=0):
    """A fresh desktop under the hooks; HOLMVERA installed first for the
    window of that pool index, and a move left queued for the reset to drop."""
    t = (1 if install_on is not None else 0) | (2 if drop_move else 0) | (pick_mode << 4)
    out = u8(t)
    if install_on is not None:
        out += pooled(install_on)
    if drop_move:
        out += coord(drop_move[0], 640) + coord(drop_move[1], 480)
    return op("ResetHooked", out)


NEST_RANGES = {"all": 0, "mouse": 1, "nonclient": 2, "user": 3}


def nest(times, in_hook=False, peek_only=False, messages="all", window_index=None, reset=False):
    """A message loop run inside the next `times` mouse messages' handler (or
    hook); with reset, a fresh desktop made there instead."""
    t = (times - 1) | (NEST_RANGES[messages] << 2) | (0x10 if in_hook else 0)
    t |= (0x20 if peek_only else 0) | (0x40 if window_index is not None else 0)
    t |= 0x80 if reset else 0
    return op("Nest", u8(t) + (pooled(window_index) if window_index is not None else b""))


def picture(window_index=None, target="file", from_capture=False):
    """A picture of the screen or a window: to a file, into a missing folder or
    onto a directory."""
    t = (1 if window_index is not None else 0) | {"file": 0, "missing": 2, "directory": 4}[target]
    t |= 8 if from_capture else 0
    return op("Picture", u8(t) + (pooled(window_index) if window_index is not None else b""))


SEEDS = {
    "press_release": [
        window("caption", b"", 10, 10, 400, 300),
        bitmap(30, 30, 0x123456), bitmap(30, 30, 0x654321),
        build_set(6, 0, [1, 2, 3, 4, 5, 6]),
        mouse("left", 60, 70, True), mouse("move", 200, 200), mouse("move", 60, 70),
        mouse("left", 60, 70, False), mouse("click", 100, 70, extra=u8(3) + u8(2)),
    ],
    "group_drag": [
        window("caption", b"", 10, 10, 300, 200), window("popup", pooled(0), 350, 50, 100, 100),
        build_set(1, 0, [6]),
        op("MultipleWindow", u8(2), pooled(0), pooled(1)),
        mouse("left", 40, 70, True), mouse("move", 60, 90), mouse("move", 80, 110),
        mouse("left", 80, 110, False), mouse("left", 40, 70, True), mouse("left", 40, 70, False),
    ],
    "hook_pick": [
        window("caption", b"", 10, 10, 300, 200), window("child", pooled(0), 20, 20, 80, 60),
        op("Install", pooled(0)), op("SetVariables", u8(0), u8(2), u8(0), u8(1), b"\0\0\0\0"),
        mouse("move", 100, 100), mouse("move", 103, 104), key(0, True),
        mouse("right", 60, 70, True), mouse("right", 60, 70, False), key(0, False),
        op("SetChoose", u8(0)), mouse("right", 200, 200, False), op("Uninstall"),
    ],
    "chain_loop": [
        op("NewPar"), op("NewChild"), op("NewChild"),
        op("InitChild", pooled(1), u8(0), u8(1), u8(0), u8(1), small(7), zero_handle(),
           zero_handle(), u8(0), u8(0), u8(50), u8(50), pooled(2)),
        op("InitChild", pooled(2), u8(0), u8(1), u8(0), u8(1), small(8), zero_handle(),
           zero_handle(), u8(0), u8(0), u8(50), u8(50), pooled(1)),
        op("InitPar", pooled(0), small(0), small(0), small(0), pooled(1)),
        op("FindChild", pooled(0), small(9)), op("AddChild", pooled(0), pooled(1)),
        window("caption", b"", 0, 0, 300, 200), op("Browse", pooled(0), pooled(0)),
        op("AssignSet", pooled(0), pooled(0)), mouse("left", 20, 40, True),
    ],
    "free_while_hooked": [
        window("caption", b"", 10, 10, 300, 200), op("Install", pooled(0)),
        op("SetVariables", u8(0), u8(1), u8(0), u8(1), b"\0\0\0\0"),
        op("Free", u8(0)), mouse("move", 50, 50), mouse("move", 60, 60),
        op("Free", u8(0x80)), mouse("move", 90, 90), op("Load", u8(0)), mouse("move", 10, 10),
    ],
    "limits_mid_build": [
        window("caption", b"", 10, 10, 300, 200),
        op("Limits", u8(0), u8(3)), build_set(8, 0, [1]),
        op("Limits", u8(3)), op("Fault", u8(0) , u8(2)), build_set(4, 0, [2]),
        op("Limits", u8(2), u8(0)), mouse("click", 40, 40, extra=u8(0) + u8(0)),
        op("Fault", u8(3), u8(0)), mouse("left", 40, 40, True), mouse("left", 40, 40, False),
    ],
    "destroy_during_drag": [
        window("caption", b"", 10, 10, 300, 200), window("caption", b"", 320, 10, 200, 200),
        build_set(1, 0, [6]), op("MultipleWindow", u8(2), pooled(0), pooled(1)),
        mouse("left", 40, 70, True), mouse("move", 60, 80), op("DestroyWin", pooled(0)),
        mouse("move", 70, 90), mouse("left", 70, 90, False), op("DestroyWin", pooled(1)),
        op("Install", pooled(1)), op("SetVariables", u8(0), u8(1), u8(0), u8(1), b"\0\0\0\0"),
        mouse("move", 1, 1), mouse("move", 5, 5),
    ],
    "reset_hooked": [
        window("caption", b"", 10, 10, 300, 200), op("Install", pooled(0)),
        op("SetVariables", u8(0), u8(2), u8(0), u8(1), b"\0\0\0\0"),
        mouse("move", 50, 50), mouse("move", 60, 70),
        reset_hooked(install_on=0, drop_move=(80, 90), pick_mode=1),
        window("caption", b"", 20, 20, 200, 200), mouse("move", 40, 40), mouse("move", 70, 90),
        mouse("right", 60, 60, True), mouse("right", 60, 60, False), op("Uninstall"),
        reset_hooked(), op("Uninstall"), mouse("move", 10, 10),
        window("caption", b"", 10, 10, 300, 200), op("Install", pooled(0)),
        nest(1, in_hook=True, reset=True), mouse("click", 60, 70, extra=u8(3) + u8(2)),
        window("caption", b"", 10, 10, 300, 200), build_set(1, 0, [6]),
        nest(1, reset=True), mouse("left", 40, 70, True), mouse("move", 60, 90),
        mouse("left", 60, 90, False), op("Uninstall"),
    ],
    "nested_loops": [
        window("caption", b"", 10, 10, 400, 300), bitmap(30, 30, 0x123456),
        bitmap(30, 30, 0x654321), build_set(3, 0, [1, 2, 6]),
        op("Install", pooled(0)), op("SetVariables", u8(0), u8(1), u8(0), u8(1), b"\0\0\0\0"),
        nest(4), mouse("click", 60, 70, extra=u8(3) + u8(2)), mouse("move", 100, 100),
        nest(3, in_hook=True), mouse("click", 100, 70, extra=u8(5) + u8(5)),
        nest(2, in_hook=True, peek_only=True), mouse("move", 30, 30), mouse("move", 90, 90),
        nest(4, messages="mouse", window_index=0), mouse("left", 60, 70, True),
        mouse("move", 200, 200), mouse("left", 200, 200, False),
        nest(2, messages="user"), mouse("click", 140, 70, extra=u8(0) + u8(0)),
    ],
    "pictures": [
        window("caption", b"", 10, 10, 300, 200), window("child", pooled(0), 20, 20, 80, 60),
        bitmap(30, 30, 0x123456), build_set(2, 0, [1, 3]), picture(), picture(window_index=0),
        picture(window_index=1, from_capture=True), picture(target="missing"),
        picture(target="directory"), op("DestroyWin", pooled(1)), picture(window_index=1),
        op("ShowWin", pooled(0), u8(0)), picture(window_index=0), picture(from_capture=True),
    ],
}


HEADER = b"record timestamp,client timestamp,button,state,x,y"
BOM = b"\xef\xbb\xbf"
ROWS = b"0.0,0.0,NoButton,Move,10,20\n0.1,0.1,Right,Pressed,10,20\n0.2,0.2,Right,Released,10,20\n"

RECORDING_SEEDS = {
    "bom_headerless": BOM + ROWS,
    "bom_header": BOM + HEADER + b"\r\n" + ROWS.replace(b"\n", b"\r\n"),
    "other_layout": b"x,y\n10,20\n30,40\n",
    "columns_swapped": HEADER.replace(b"x,y", b"y,x") + b"\n" + ROWS,
    "blank_then_header": b"\n  \n\t\n" + HEADER + b"\n" + ROWS,
    "joined": HEADER + b"\n" + ROWS + HEADER + b",keys\n" + ROWS + b"x,y\n",
    "non_finite": HEADER + b"\n" + b"".join(
        t + b",0.1,NoButton,Move,1,1\n0.1," + t + b",NoButton,Move,1,1\n"
        for t in (b"nan", b"-nan", b"inf", b"-inf", b"infinity", b"NaN", b"1e999", b"-1e999",
                  b"0x1p3", b"1e-400")),
    "keys": HEADER + b",keys\n" + b"".join(
        b"0.1,0.1,Right,Pressed,5,6," + k + b"\n"
        for k in (b"", b"shift", b"ctrl", b"alt", b"shift+ctrl+alt", b" shift + alt ", b"alt+alt",
                  b"meta", b"shift+", b"+", b"Shift", b"shift,ctrl")),
    "cr_line_ends": HEADER + b"\r" + ROWS.replace(b"\n", b"\r"),
    "mixed_line_ends": HEADER + b"\r\n" + ROWS.replace(b"\n", b"\r", 1) + b"\r\r\n\n\r",
    "nul_byte": HEADER + b"\n0.0,0.0,NoButton,Move,10,2\x009\n\x00\n# a\x00comment\n" + ROWS,
    "utf16": "record timestamp,x\r\n0.1,5\r\n".encode("utf-16"),
    "header_only": b"# dpi: 96\n" + HEADER + b",keys\r\n",
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "corpus", "host_ops")
    os.makedirs(out, exist_ok=True)
    for name, ops in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(b"".join(ops))
    out = os.path.join(here, "corpus", "recording")
    os.makedirs(out, exist_ok=True)
    for name, text in RECORDING_SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(b"\0" + text)


if __name__ == "__main__":
    main()
