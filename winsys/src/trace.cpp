// The message trace: which channels WINSYS_TRACE turns on, and the lines,
// their parameters decoded from one table of messages.
#include "trace.h"
#include "escape.h"
#include "foreign.h"
#include "internal.h"

#include <winsys/escape.h>

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ws {

constinit uint8_t trace_channels = kTraceUnread;

namespace {

struct ChannelName {
    const char* name;
    uint8_t bits;
};
constexpr uint8_t kAll = static_cast<uint8_t>(Channel::Msg) | static_cast<uint8_t>(Channel::Hook) |
                         static_cast<uint8_t>(Channel::Input) |
                         static_cast<uint8_t>(Channel::Capture);
constexpr ChannelName kChannels[] = {
    {"msg", static_cast<uint8_t>(Channel::Msg)},
    {"hook", static_cast<uint8_t>(Channel::Hook)},
    {"input", static_cast<uint8_t>(Channel::Input)},
    {"capture", static_cast<uint8_t>(Channel::Capture)},
    // Other applications' windows and their titles: never part of `all`.
    {"foreign", static_cast<uint8_t>(Channel::Foreign)},
    {"all", kAll},
};

const char* channel_name(Channel channel) {
    for (const ChannelName& c : kChannels)
        if (c.bits == static_cast<uint8_t>(channel)) return c.name;
    return "?";
}

constinit bool reported = false; // the first setting with a wrong name says so, once

// Names from left to right: "-name" turns off what the names before turned on.
uint8_t parse(const char* value) {
    uint8_t bits = 0;
    std::string unknown;
    for (const char* p = value; *p;) {
        const size_t n = std::strcspn(p, ", ");
        const bool off = n > 1 && *p == '-';
        const char* name = off ? p + 1 : p;
        const size_t length = off ? n - 1 : n;
        bool known = n == 0;
        for (const ChannelName& c : kChannels)
            if (length == std::strlen(c.name) && std::strncmp(name, c.name, length) == 0) {
                bits = off ? static_cast<uint8_t>(bits & ~c.bits) : (bits | c.bits);
                known = true;
            }
        if (!known) unknown += (unknown.empty() ? "" : ", ") + std::string(p, n);
        p += n;
        if (*p) ++p;
    }
    if (!unknown.empty() && !reported) {
        reported = true;
        std::fprintf(stderr,
                     "winsys: WINSYS_TRACE names no channel %s; the channels are msg, hook, "
                     "input, capture, foreign and all (every one but foreign), and -NAME turns "
                     "one off\n",
                     unknown.c_str());
    }
    return bits;
}

// Reads WINSYS_TRACE: at the first event, and again at every reset.
void read_settings() {
    const char* value = std::getenv("WINSYS_TRACE");
    trace_channels = failing_with<uint8_t>(0, [&] { return parse(value ? value : ""); });
}
const ResetStep registered{Part::Trace, read_settings};

// ---- names of codes

struct Named {
    int code;
    const char* name;
};

template <size_t N> const char* name_in(const Named (&table)[N], int code) {
    for (const Named& n : table)
        if (n.code == code) return n.name;
    return nullptr;
}

constexpr Named kHits[] = {
    {HTERROR, "HTERROR"},
    {HTTRANSPARENT, "HTTRANSPARENT"},
    {HTNOWHERE, "HTNOWHERE"},
    {HTCLIENT, "HTCLIENT"},
    {HTCAPTION, "HTCAPTION"},
    {HTSYSMENU, "HTSYSMENU"},
    {HTGROWBOX, "HTGROWBOX"},
    {HTMENU, "HTMENU"},
    {HTHSCROLL, "HTHSCROLL"},
    {HTVSCROLL, "HTVSCROLL"},
    {HTMINBUTTON, "HTMINBUTTON"},
    {HTMAXBUTTON, "HTMAXBUTTON"},
    {HTLEFT, "HTLEFT"},
    {HTRIGHT, "HTRIGHT"},
    {HTTOP, "HTTOP"},
    {HTTOPLEFT, "HTTOPLEFT"},
    {HTTOPRIGHT, "HTTOPRIGHT"},
    {HTBOTTOM, "HTBOTTOM"},
    {HTBOTTOMLEFT, "HTBOTTOMLEFT"},
    {HTBOTTOMRIGHT, "HTBOTTOMRIGHT"},
    {HTBORDER, "HTBORDER"},
};

constexpr Named kVirtualKeys[] = {
    {VK_LBUTTON, "VK_LBUTTON"},   {VK_RBUTTON, "VK_RBUTTON"}, {VK_CANCEL, "VK_CANCEL"},
    {VK_MBUTTON, "VK_MBUTTON"},   {VK_BACK, "VK_BACK"},       {VK_TAB, "VK_TAB"},
    {VK_CLEAR, "VK_CLEAR"},       {VK_RETURN, "VK_RETURN"},   {VK_SHIFT, "VK_SHIFT"},
    {VK_CONTROL, "VK_CONTROL"},   {VK_MENU, "VK_MENU"},       {VK_PAUSE, "VK_PAUSE"},
    {VK_CAPITAL, "VK_CAPITAL"},   {VK_ESCAPE, "VK_ESCAPE"},   {VK_SPACE, "VK_SPACE"},
    {VK_PRIOR, "VK_PRIOR"},       {VK_NEXT, "VK_NEXT"},       {VK_END, "VK_END"},
    {VK_HOME, "VK_HOME"},         {VK_LEFT, "VK_LEFT"},       {VK_UP, "VK_UP"},
    {VK_RIGHT, "VK_RIGHT"},       {VK_DOWN, "VK_DOWN"},       {VK_SELECT, "VK_SELECT"},
    {VK_PRINT, "VK_PRINT"},       {VK_EXECUTE, "VK_EXECUTE"}, {VK_SNAPSHOT, "VK_SNAPSHOT"},
    {VK_INSERT, "VK_INSERT"},     {VK_DELETE, "VK_DELETE"},   {VK_HELP, "VK_HELP"},
    {VK_MULTIPLY, "VK_MULTIPLY"}, {VK_ADD, "VK_ADD"},         {VK_SEPARATOR, "VK_SEPARATOR"},
    {VK_SUBTRACT, "VK_SUBTRACT"}, {VK_DECIMAL, "VK_DECIMAL"}, {VK_DIVIDE, "VK_DIVIDE"},
    {VK_NUMLOCK, "VK_NUMLOCK"},   {VK_SCROLL, "VK_SCROLL"},
};

constexpr Named kSizeTypes[] = {{SIZENORMAL, "SIZENORMAL"},
                                {SIZEICONIC, "SIZEICONIC"},
                                {SIZEFULLSCREEN, "SIZEFULLSCREEN"},
                                {SIZEZOOMSHOW, "SIZEZOOMSHOW"},
                                {SIZEZOOMHIDE, "SIZEZOOMHIDE"}};

constexpr Named kSysCommands[] = {
    {SC_SIZE, "SC_SIZE"},
    {SC_MOVE, "SC_MOVE"},
    {SC_MINIMIZE, "SC_MINIMIZE"},
    {SC_MAXIMIZE, "SC_MAXIMIZE"},
    {SC_NEXTWINDOW, "SC_NEXTWINDOW"},
    {SC_PREVWINDOW, "SC_PREVWINDOW"},
    {SC_CLOSE, "SC_CLOSE"},
    {SC_VSCROLL, "SC_VSCROLL"},
    {SC_HSCROLL, "SC_HSCROLL"},
    {SC_MOUSEMENU, "SC_MOUSEMENU"},
    {SC_KEYMENU, "SC_KEYMENU"},
    {SC_RESTORE, "SC_RESTORE"},
};

// SB_ codes have one name for each bar's direction.
constexpr Named kVerticalScrolls[] = {
    {SB_LINEUP, "SB_LINEUP"},
    {SB_LINEDOWN, "SB_LINEDOWN"},
    {SB_PAGEUP, "SB_PAGEUP"},
    {SB_PAGEDOWN, "SB_PAGEDOWN"},
    {SB_THUMBPOSITION, "SB_THUMBPOSITION"},
    {SB_THUMBTRACK, "SB_THUMBTRACK"},
    {SB_TOP, "SB_TOP"},
    {SB_BOTTOM, "SB_BOTTOM"},
    {SB_ENDSCROLL, "SB_ENDSCROLL"},
};
constexpr Named kHorizontalScrolls[] = {
    {SB_LINELEFT, "SB_LINELEFT"},
    {SB_LINERIGHT, "SB_LINERIGHT"},
    {SB_PAGELEFT, "SB_PAGELEFT"},
    {SB_PAGERIGHT, "SB_PAGERIGHT"},
    {SB_THUMBPOSITION, "SB_THUMBPOSITION"},
    {SB_THUMBTRACK, "SB_THUMBTRACK"},
    {SB_LEFT, "SB_LEFT"},
    {SB_RIGHT, "SB_RIGHT"},
    {SB_ENDSCROLL, "SB_ENDSCROLL"},
};

constexpr Named kActivations[] = {
    {WA_INACTIVE, "WA_INACTIVE"}, {WA_ACTIVE, "WA_ACTIVE"}, {WA_CLICKACTIVE, "WA_CLICKACTIVE"}};
constexpr Named kMouseActivations[] = {{MA_ACTIVATE, "MA_ACTIVATE"},
                                       {MA_ACTIVATEANDEAT, "MA_ACTIVATEANDEAT"},
                                       {MA_NOACTIVATE, "MA_NOACTIVATE"}};
constexpr Named kHookCodes[] = {{HC_ACTION, "HC_ACTION"}, {HC_NOREMOVE, "HC_NOREMOVE"}};
// WM_SHOWWINDOW's lParam and WM_CTLCOLOR's type, which no header of ours names.
constexpr Named kShowStatus[] = {
    {1, "SW_PARENTCLOSING"}, {2, "SW_OTHERZOOM"}, {3, "SW_PARENTOPENING"}, {4, "SW_OTHERUNZOOM"}};
constexpr Named kControlColours[] = {
    {0, "CTLCOLOR_MSGBOX"}, {1, "CTLCOLOR_EDIT"},      {2, "CTLCOLOR_LISTBOX"}, {3, "CTLCOLOR_BTN"},
    {4, "CTLCOLOR_DLG"},    {5, "CTLCOLOR_SCROLLBAR"}, {6, "CTLCOLOR_STATIC"},
};

struct Flag {
    uint32_t bits;
    const char* name;
};
constexpr Flag kMouseKeys[] = {{MK_LBUTTON, "MK_LBUTTON"},
                               {MK_RBUTTON, "MK_RBUTTON"},
                               {MK_SHIFT, "MK_SHIFT"},
                               {MK_CONTROL, "MK_CONTROL"},
                               {MK_MBUTTON, "MK_MBUTTON"}};
// Combined styles first, so that a window's style reads as it was written.
constexpr Flag kStyles[] = {
    {WS_OVERLAPPEDWINDOW, "WS_OVERLAPPEDWINDOW"},
    {WS_POPUPWINDOW, "WS_POPUPWINDOW"},
    {WS_CAPTION, "WS_CAPTION"},
    {WS_POPUP, "WS_POPUP"},
    {WS_CHILD, "WS_CHILD"},
    {WS_MINIMIZE, "WS_MINIMIZE"},
    {WS_VISIBLE, "WS_VISIBLE"},
    {WS_DISABLED, "WS_DISABLED"},
    {WS_CLIPSIBLINGS, "WS_CLIPSIBLINGS"},
    {WS_CLIPCHILDREN, "WS_CLIPCHILDREN"},
    {WS_MAXIMIZE, "WS_MAXIMIZE"},
    {WS_BORDER, "WS_BORDER"},
    {WS_DLGFRAME, "WS_DLGFRAME"},
    {WS_VSCROLL, "WS_VSCROLL"},
    {WS_HSCROLL, "WS_HSCROLL"},
    {WS_SYSMENU, "WS_SYSMENU"},
    {WS_THICKFRAME, "WS_THICKFRAME"},
    {WS_MINIMIZEBOX, "WS_MINIMIZEBOX"},
    {WS_MAXIMIZEBOX, "WS_MAXIMIZEBOX"},
};
// On a child the boxes' bits are WS_GROUP and WS_TABSTOP.
constexpr Flag kChildStyles[] = {
    {WS_CAPTION, "WS_CAPTION"},
    {WS_CHILD, "WS_CHILD"},
    {WS_MINIMIZE, "WS_MINIMIZE"},
    {WS_VISIBLE, "WS_VISIBLE"},
    {WS_DISABLED, "WS_DISABLED"},
    {WS_CLIPSIBLINGS, "WS_CLIPSIBLINGS"},
    {WS_CLIPCHILDREN, "WS_CLIPCHILDREN"},
    {WS_MAXIMIZE, "WS_MAXIMIZE"},
    {WS_BORDER, "WS_BORDER"},
    {WS_DLGFRAME, "WS_DLGFRAME"},
    {WS_VSCROLL, "WS_VSCROLL"},
    {WS_HSCROLL, "WS_HSCROLL"},
    {WS_SYSMENU, "WS_SYSMENU"},
    {WS_THICKFRAME, "WS_THICKFRAME"},
    {WS_GROUP, "WS_GROUP"},
    {WS_TABSTOP, "WS_TABSTOP"},
};

// ---- how each message's parameters read

enum class As : uint8_t {
    Hex,        // 0x1F
    Number,     // unsigned decimal
    Signed,     // a signed word
    Bool,       // TRUE, FALSE or the number
    Present,    // nothing when 0, else the label alone
    Handle,     // 0x%04X
    Message,    // a message's name
    Point,      // (x, y): x in the low word, y in the high
    Size,       // WxH
    Hit,        // HTCLIENT
    MouseKeys,  // MK_LBUTTON|MK_SHIFT
    Key,        // VK_SHIFT, 'A'
    KeyData,    // repeat=1 scan=0x1E and the flags set
    Char,       // 'a'
    SizeType,   // SIZENORMAL
    SysCommand, // SC_MINIMIZE
    VScroll,    // SB_LINEDOWN
    HScroll,    // SB_LINERIGHT
    Activation, // WA_ACTIVE
    MouseActivation,
    ShowStatus,
    ControlColour,
    HookCode,
    // Records lParam points to, read from where the sender keeps them.
    Create,  // CREATESTRUCT{...}
    MinMax,  // MINMAXINFO{...}
    RectAt,  // (left, top)-(right, bottom)
    Text,    // "a NUL-terminated string"
    TextOut, // the text a WM_GETTEXT answered, as many bytes as it says
};

// A parameter, or one word of lParam: its label and how it reads.  No label:
// not a parameter of the message, written as wParam= or lParam= only when set.
struct Field {
    constexpr Field() = default;
    constexpr Field(const char* l, As a, bool o = false) : label(l), as(a), optional(o) {}
    const char* label = nullptr;
    As as = As::Hex;
    bool optional = false; // left out when 0
};

// One message.  lParam is `low` whole unless `high` is labelled; then `low`
// reads its low word and `high` its high word.
struct Row {
    constexpr Row(UINT c, const char* n, Field wp = {}, Field lo = {}, Field hi = {},
                  As a = As::Signed)
        : code(c), name(n), w(wp), low(lo), high(hi), answer(a) {}
    UINT code;
    const char* name;
    Field w, low, high;
    As answer;
};

constexpr Field kPressed{"keys", As::MouseKeys};
constexpr Field kAt{"at", As::Point};
constexpr Field kHit{"hit", As::Hit};
constexpr Field kKey{"key", As::Key};
constexpr Field kChar{"char", As::Char};
constexpr Field kKeyData{"", As::KeyData};
constexpr Field kDc{"dc", As::Handle};

// One row a message: its code and name, then how its parameters and answer read.
#define MESSAGE(code) code, #code
constexpr Row kMessages[] = {
    {MESSAGE(WM_NULL)},
    {MESSAGE(WM_CREATE), {}, {"", As::Create}},
    {MESSAGE(WM_DESTROY)},
    {MESSAGE(WM_MOVE), {}, kAt},
    {MESSAGE(WM_SIZE), {"type", As::SizeType}, {"size", As::Size}},
    {MESSAGE(WM_ACTIVATE),
     {"state", As::Activation},
     {"other", As::Handle},
     {"minimized", As::Bool}},
    {MESSAGE(WM_SETFOCUS), {"previous", As::Handle}},
    {MESSAGE(WM_KILLFOCUS), {"next", As::Handle}},
    {MESSAGE(WM_ENABLE), {"enabled", As::Bool}},
    {MESSAGE(WM_SETREDRAW), {"redraw", As::Bool}},
    {MESSAGE(WM_SETTEXT), {}, {"text", As::Text}},
    {MESSAGE(WM_GETTEXT), {"size", As::Number}, {"text", As::TextOut}},
    {MESSAGE(WM_GETTEXTLENGTH)},
    {MESSAGE(WM_PAINT)},
    {MESSAGE(WM_CLOSE)},
    {MESSAGE(WM_QUERYENDSESSION)},
    {MESSAGE(WM_QUIT), {"code", As::Signed}},
    {MESSAGE(WM_QUERYOPEN)},
    {MESSAGE(WM_ERASEBKGND), kDc},
    {MESSAGE(WM_SYSCOLORCHANGE)},
    {MESSAGE(WM_ENDSESSION), {"ending", As::Bool}},
    {MESSAGE(WM_SHOWWINDOW), {"show", As::Bool}, {"status", As::ShowStatus, true}},
    {MESSAGE(WM_CTLCOLOR), kDc, {"control", As::Handle}, {"type", As::ControlColour}},
    {MESSAGE(WM_ACTIVATEAPP), {"active", As::Bool}, {"task", As::Handle}},
    {MESSAGE(WM_FONTCHANGE)},
    {MESSAGE(WM_SETCURSOR), {"window", As::Handle}, kHit, {"mouse", As::Message}, As::Bool},
    {MESSAGE(WM_MOUSEACTIVATE),
     {"top", As::Handle},
     kHit,
     {"mouse", As::Message},
     As::MouseActivation},
    {MESSAGE(WM_GETMINMAXINFO), {}, {"", As::MinMax}},
    {MESSAGE(WM_PAINTICON)},
    {MESSAGE(WM_ICONERASEBKGND), kDc},
    {MESSAGE(WM_SETFONT), {"font", As::Handle}, {"redraw", As::Bool}},
    {MESSAGE(WM_GETFONT)},
    {MESSAGE(WM_NCCREATE), {}, {"", As::Create}},
    {MESSAGE(WM_NCDESTROY)},
    {MESSAGE(WM_NCCALCSIZE), {"valid", As::Bool}, {"rect", As::RectAt}},
    {MESSAGE(WM_NCHITTEST), {}, kAt, {}, As::Hit},
    {MESSAGE(WM_NCPAINT), {"region", As::Handle}},
    {MESSAGE(WM_NCACTIVATE), {"active", As::Bool}},
    {MESSAGE(WM_NCMOUSEMOVE), kHit, kAt},
    {MESSAGE(WM_NCLBUTTONDOWN), kHit, kAt},
    {MESSAGE(WM_NCLBUTTONUP), kHit, kAt},
    {MESSAGE(WM_NCLBUTTONDBLCLK), kHit, kAt},
    {MESSAGE(WM_NCRBUTTONDOWN), kHit, kAt},
    {MESSAGE(WM_NCRBUTTONUP), kHit, kAt},
    {MESSAGE(WM_NCRBUTTONDBLCLK), kHit, kAt},
    {MESSAGE(WM_KEYDOWN), kKey, kKeyData},
    {MESSAGE(WM_KEYUP), kKey, kKeyData},
    {MESSAGE(WM_CHAR), kChar, kKeyData},
    {MESSAGE(WM_DEADCHAR), kChar, kKeyData},
    {MESSAGE(WM_SYSKEYDOWN), kKey, kKeyData},
    {MESSAGE(WM_SYSKEYUP), kKey, kKeyData},
    {MESSAGE(WM_SYSCHAR), kChar, kKeyData},
    {MESSAGE(WM_SYSDEADCHAR), kChar, kKeyData},
    {MESSAGE(WM_INITDIALOG), {"focus", As::Handle}, {"param", As::Hex}},
    {MESSAGE(WM_COMMAND), {"id", As::Number}, {"control", As::Handle}, {"notify", As::Number}},
    {MESSAGE(WM_SYSCOMMAND), {"command", As::SysCommand}, kAt},
    {MESSAGE(WM_TIMER), {"id", As::Number}, {"proc", As::Present}},
    {MESSAGE(WM_HSCROLL), {"code", As::HScroll}, {"pos", As::Signed}, {"control", As::Handle}},
    {MESSAGE(WM_VSCROLL), {"code", As::VScroll}, {"pos", As::Signed}, {"control", As::Handle}},
    {MESSAGE(WM_INITMENU), {"menu", As::Handle}},
    {MESSAGE(WM_INITMENUPOPUP), {"menu", As::Handle}, {"index", As::Number}, {"system", As::Bool}},
    {MESSAGE(WM_MENUSELECT), {"item", As::Number}, {"flags", As::Hex}, {"menu", As::Handle}},
    {MESSAGE(WM_MOUSEMOVE), kPressed, kAt},
    {MESSAGE(WM_LBUTTONDOWN), kPressed, kAt},
    {MESSAGE(WM_LBUTTONUP), kPressed, kAt},
    {MESSAGE(WM_LBUTTONDBLCLK), kPressed, kAt},
    {MESSAGE(WM_RBUTTONDOWN), kPressed, kAt},
    {MESSAGE(WM_RBUTTONUP), kPressed, kAt},
    {MESSAGE(WM_RBUTTONDBLCLK), kPressed, kAt},
    {MESSAGE(WM_MBUTTONDOWN), kPressed, kAt},
    {MESSAGE(WM_MBUTTONUP), kPressed, kAt},
    {MESSAGE(WM_MBUTTONDBLCLK), kPressed, kAt},
    {kCaptureChanged, "WM_CAPTURECHANGED", {}, {"to", As::Handle}},
};
#undef MESSAGE
// A message without a name: both parameters, always.
constexpr Row kUnknown{0, nullptr, {"wParam", As::Hex}, {"lParam", As::Hex}};
// A hook line: the mouse message, the hook's code in wParam, the screen point in lParam.
constexpr Row kHookRow{0, nullptr, {"code", As::HookCode}, kAt};
// Another application's window: whether it shows (when created or shown), where.
constexpr Row kForeignShownRow{0, nullptr, {"shown", As::Bool}, kAt};
constexpr Row kForeignRow{0, nullptr, {}, kAt};

const Row* row_of(UINT message) {
    for (const Row& r : kMessages)
        if (r.code == message) return &r;
    return nullptr;
}

// ---- writing

struct Line {
    std::string text;
    void add(const char* s) { text += s; }
    [[gnu::format(printf, 2, 3)]] void addf(const char* format, ...) {
        char part[64];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(part, sizeof part, format, args);
        va_end(args);
        if (n > 0) text.append(part, std::min(static_cast<size_t>(n), sizeof part - 1));
    }
    void handle(UINT h) { addf("0x%04X", h & 0xFFFF); }
    void point(int x, int y) { addf("(%d, %d)", x, y); }
    // A name from the table, or the number.
    template <size_t N> void named(const Named (&table)[N], int code) {
        if (const char* n = name_in(table, code))
            add(n);
        else
            addf("%d", code);
    }
    void flags(const Flag* table, size_t count, uint32_t bits, const char* none) {
        bool any = false;
        for (size_t i = 0; i < count; ++i)
            if (table[i].bits && (bits & table[i].bits) == table[i].bits) {
                add(any ? "|" : "");
                add(table[i].name);
                any = true;
                bits &= ~table[i].bits;
            }
        if (bits) addf(any ? "|0x%X" : "0x%X", bits);
        if (!any && !bits) add(none);
    }
    // Text in quotes, as bytes that read the same anywhere (<winsys/escape.h>,
    // ASCII only); a long text is cut, and says so with ... after the quote.
    void quoted(const char* s, size_t n) {
        constexpr size_t kLongest = 128;
        add("\"");
        escape_append(text, WINSYS_ESCAPE_ASCII, s, std::min(n, kLongest));
        add(n > kLongest ? "\"..." : "\"");
    }
    void string(const char* s) {
        if (!s) return add("NULL");
        // Class and window names given as an atom rather than a string.
        if (reinterpret_cast<uintptr_t>(s) <= 0xFFFF)
            return addf("#%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(s)));
        quoted(s, strnlen(s, 129));
    }
    void rect(const RECT& r) { addf("(%d, %d)-(%d, %d)", r.left, r.top, r.right, r.bottom); }
};

struct Answer {
    bool known = false;
    LRESULT value = 0;
};

// The text after "label=": a value as `as` reads it.  `value` is the word or
// the whole 32 bits; `raw` the whole parameter, for the records.
void put_value(Line& out, As as, uint32_t value, LPARAM raw, WPARAM wParam, const Answer& answer) {
    const WORD lo = LOWORD(value), hi = HIWORD(value);
    switch (as) {
    case As::Hex:
        return out.addf("0x%" PRIX32, value);
    case As::Number:
        return out.addf("%" PRIu32, value);
    case As::Signed:
        return out.addf("%d",
                        value > 0xFFFF ? static_cast<int32_t>(value) : static_cast<int16_t>(value));
    case As::Bool:
        return value <= 1 ? out.add(value ? "TRUE" : "FALSE") : out.addf("%" PRIu32, value);
    case As::Present:
        return;
    case As::Handle:
        return out.handle(value);
    case As::Message: {
        char buffer[16];
        return out.add(message_name(value, buffer));
    }
    case As::Point:
        return out.point(static_cast<int16_t>(lo), static_cast<int16_t>(hi));
    case As::Size:
        return out.addf("%ux%u", lo, hi);
    case As::Hit:
        return out.named(kHits, static_cast<int16_t>(value));
    case As::MouseKeys:
        return out.flags(kMouseKeys, std::size(kMouseKeys), value, "0");
    case As::Key:
        if ((value >= '0' && value <= '9') || (value >= 'A' && value <= 'Z'))
            return out.addf("'%c'", static_cast<char>(value));
        if (value >= VK_F1 && value <= VK_F16) return out.addf("VK_F%" PRIu32, value - VK_F1 + 1);
        if (value >= VK_NUMPAD0 && value <= VK_NUMPAD9)
            return out.addf("VK_NUMPAD%" PRIu32, value - VK_NUMPAD0);
        if (const char* name = name_in(kVirtualKeys, static_cast<int>(value))) return out.add(name);
        return out.addf("0x%02" PRIX32, value);
    case As::KeyData:
        out.addf("repeat=%u", lo);
        if (const unsigned scan = hi & 0xFF) out.addf(" scan=0x%02X", scan);
        if (value & (1u << 24)) out.add(" extended");
        if (value & (1u << 29)) out.add(" alt");
        if (value & (1u << 30)) out.add(" was-down");
        if (value & (1u << 31)) out.add(" up");
        return;
    case As::Char:
        if (value == '\'' || value == '\\') return out.addf("'\\%c'", static_cast<char>(value));
        if (value >= 0x20 && value < 0x7F) return out.addf("'%c'", static_cast<char>(value));
        return out.addf(value <= 0xFF ? "'\\x%02" PRIX32 "'" : "0x%04" PRIX32, value);
    case As::SizeType:
        return out.named(kSizeTypes, static_cast<int>(value));
    case As::SysCommand:
        // The low four bits are the system's own; a command is compared without them.
        if (const char* name = name_in(kSysCommands, static_cast<int>(value & 0xFFF0))) {
            out.add(name);
            if (value & 0xF) out.addf("+%" PRIu32, value & 0xF);
            return;
        }
        return out.addf("0x%04" PRIX32, value);
    case As::VScroll:
        return out.named(kVerticalScrolls, static_cast<int>(value));
    case As::HScroll:
        return out.named(kHorizontalScrolls, static_cast<int>(value));
    case As::Activation:
        return out.named(kActivations, static_cast<int>(value));
    case As::MouseActivation:
        return out.named(kMouseActivations, static_cast<int>(value));
    case As::ShowStatus:
        return out.named(kShowStatus, static_cast<int>(value));
    case As::ControlColour:
        return out.named(kControlColours, static_cast<int>(value));
    case As::HookCode:
        return out.named(kHookCodes, static_cast<int16_t>(value));
    case As::Create: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(raw);
        if (!cs) return out.add("CREATESTRUCT(NULL)");
        out.add("CREATESTRUCT{class=");
        out.string(cs->lpszClass);
        out.add(" title=");
        out.string(cs->lpszName);
        out.add(" at=");
        out.point(cs->x, cs->y);
        out.addf(" size=%dx%d style=", cs->cx, cs->cy);
        const auto style = static_cast<uint32_t>(cs->style);
        if (style == 0)
            out.add("WS_OVERLAPPED");
        else if (style & WS_CHILD)
            out.flags(kChildStyles, std::size(kChildStyles), style, "");
        else
            out.flags(kStyles, std::size(kStyles), style, "");
        out.add(" parent=");
        out.handle(cs->hwndParent);
        if (cs->hMenu) out.addf(" %s=%u", (style & WS_CHILD) ? "id" : "menu", cs->hMenu);
        if (cs->lpCreateParams) out.add(" params");
        return out.add("}");
    }
    case As::MinMax: {
        const auto* m = reinterpret_cast<const MINMAXINFO*>(raw);
        if (!m) return out.add("MINMAXINFO(NULL)");
        out.addf("MINMAXINFO{maxsize=%dx%d maxpos=", m->ptMaxSize.x, m->ptMaxSize.y);
        out.point(m->ptMaxPosition.x, m->ptMaxPosition.y);
        return out.addf(" mintrack=%dx%d maxtrack=%dx%d}", m->ptMinTrackSize.x, m->ptMinTrackSize.y,
                        m->ptMaxTrackSize.x, m->ptMaxTrackSize.y);
    }
    case As::RectAt:
        if (!raw) return out.add("NULL");
        return out.rect(*reinterpret_cast<const RECT*>(raw));
    case As::Text:
        return out.string(reinterpret_cast<const char*>(raw));
    case As::TextOut: {
        // Only the answer says how much of the buffer is text.
        const auto* buffer = reinterpret_cast<const char*>(raw);
        if (!buffer) return out.add("NULL");
        if (!answer.known || answer.value < 0 || answer.value >= wParam) return out.add("?");
        return out.quoted(buffer, static_cast<size_t>(answer.value));
    }
    }
}

void put_field(Line& out, const Field& f, const char* generic, uint32_t value, LPARAM raw,
               WPARAM wParam, const Answer& answer) {
    if (!f.label) {
        if (value) out.addf(" %s=0x%" PRIX32, generic, value);
        return;
    }
    if (f.optional && value == 0) return;
    if (f.as == As::Present) {
        if (value) out.addf(" %s", f.label);
        return;
    }
    out.add(" ");
    if (*f.label) {
        out.add(f.label);
        out.add("=");
    }
    put_value(out, f.as, value, raw, wParam, answer);
}

// A field of its own: a space or a quote in it is escaped too.
void put_class(Line& out, const std::string& class_name) {
    if (class_name.empty()) return out.add("\"\"");
    for (const char c : class_name) {
        const auto b = static_cast<unsigned char>(c);
        if (b == ' ' || b == '"')
            out.addf("\\x%02X", b);
        else
            escape_append(out.text, WINSYS_ESCAPE_ASCII, &c, 1);
    }
}

// The window's class; another application's only on its own channel.
void put_window(Line& out, Channel channel, HWND hwnd) {
    out.handle(hwnd);
    out.add(" ");
    const Window* w = hwnd ? any_window(hwnd) : nullptr;
    if (!w) return out.add("-");
    if (w->foreign && channel != Channel::Foreign) return out.add("(foreign)");
    put_class(out, w->class_name);
}

void write(Channel channel, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
           const char* status, const Answer& answer) {
    Line out;
    out.text.reserve(160);
    out.addf("%lu %s ", static_cast<unsigned long>(now()), channel_name(channel));
    put_window(out, channel, hwnd);
    char name_buffer[16];
    const char* name = message_name(message, name_buffer);
    out.add(" ");
    out.add(name);
    const Row* row = row_of(message);
    if (channel == Channel::Hook)
        row = &kHookRow;
    else if (channel == Channel::Foreign)
        row = (message == WM_CREATE || message == WM_SHOWWINDOW) ? &kForeignShownRow : &kForeignRow;
    else if (!row)
        row = &kUnknown;
    put_field(out, row->w, "wParam", wParam, static_cast<LPARAM>(wParam), wParam, answer);
    const auto l = static_cast<uint32_t>(lParam);
    if (row->high.label) {
        put_field(out, row->low, "lParam", LOWORD(l), lParam, wParam, answer);
        put_field(out, row->high, "lParam.high", HIWORD(l), lParam, wParam, answer);
    } else {
        put_field(out, row->low, "lParam", l, lParam, wParam, answer);
    }
    if (channel == Channel::Foreign && status) {
        out.add(" title=");
        out.quoted(status, std::strlen(status));
    } else if (status) {
        out.add(" [");
        out.add(status);
        out.add("]");
    }
    if (answer.known) {
        out.add(" -> ");
        if (row->answer == As::Signed)
            out.addf("%lld", static_cast<long long>(answer.value));
        else
            put_value(out, row->answer, static_cast<uint32_t>(answer.value), 0, wParam, answer);
    }
    out.add("\n");
    // One write a line, so that lines of two processes sharing the stream never mix.
    std::fwrite(out.text.data(), 1, out.text.size(), stderr);
}

} // namespace

void trace_note(Channel channel, HWND hwnd, const std::string* class_name, const char* event,
                const char* status) {
    failing_with<int>(0, [&] {
        Line out;
        out.addf("%lu %s ", static_cast<unsigned long>(now()), channel_name(channel));
        out.handle(hwnd);
        out.add(" ");
        if (class_name)
            put_class(out, *class_name);
        else
            out.add("-");
        out.add(" ");
        out.add(event);
        if (status) {
            out.add(" [");
            out.add(status);
            out.add("]");
        }
        out.add("\n");
        std::fwrite(out.text.data(), 1, out.text.size(), stderr);
        return 0;
    });
}

bool trace_wanted(Channel channel) {
    if (trace_channels & kTraceUnread) read_settings();
    return (trace_channels & static_cast<uint8_t>(channel)) != 0;
}

const char* message_name(UINT message, char (&buffer)[16]) {
    if (const Row* row = row_of(message)) return row->name;
    if (message == WM_USER) return "WM_USER";
    if (message > WM_USER && message <= 0x7FFF)
        std::snprintf(buffer, sizeof buffer, "WM_USER+%u", message - WM_USER);
    else
        std::snprintf(buffer, sizeof buffer, "0x%04X", message);
    return buffer;
}

void trace_line(Channel channel, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                const char* result) {
    failing_with<int>(0, [&] {
        write(channel, hwnd, message, wParam, lParam, result, Answer{});
        return 0;
    });
}

void trace_line(Channel channel, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                LRESULT result) {
    failing_with<int>(0, [&] {
        write(channel, hwnd, message, wParam, lParam, nullptr, Answer{true, result});
        return 0;
    });
}

} // namespace ws
