// What the real-display suites share about the demo's desktop mode: its
// summary's JSON line read field by field, and the window manager's setup.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace summary {

// The summary's JSON line, read field by field: the live modes' and the
// replay's alike.
struct Summary {
    bool found = false;
    std::string json; // the line itself
    long long step_reports = -1, step_sum = -1, picks = -1;
    long long unmeasured = -1; // the live modes': input received and never measured
    double step_sum_cm = -1, exact_sum = -1, exact_sum_cm = -1, dpi = -1;
    struct Pick {
        unsigned long long window = 0;
        std::string cls, title;
        int rect[4] = {};
        int point[2] = {};
    };
    std::vector<Pick> picked;
};

inline long long number_after(const std::string& text, const std::string& key, size_t from = 0) {
    size_t at = text.find("\"" + key + "\":", from);
    if (at == std::string::npos) return -1;
    return std::strtoll(text.c_str() + at + key.size() + 3, nullptr, 10);
}

inline double double_after(const std::string& text, const std::string& key, size_t from = 0) {
    size_t at = text.find("\"" + key + "\":", from);
    if (at == std::string::npos) return -1;
    return std::strtod(text.c_str() + at + key.size() + 3, nullptr);
}

inline std::string string_after(const std::string& text, const std::string& key, size_t from) {
    size_t at = text.find("\"" + key + "\":\"", from);
    if (at == std::string::npos) return "";
    size_t start = at + key.size() + 4;
    return text.substr(start, text.find('"', start) - start);
}

inline void ints_after(const std::string& text, const std::string& key, size_t from, int* out,
                       int n) {
    size_t at = text.find("\"" + key + "\":[", from);
    if (at == std::string::npos) return;
    const char* p = text.c_str() + at + key.size() + 4;
    for (int i = 0; i < n; ++i) {
        char* end = nullptr;
        out[i] = static_cast<int>(std::strtol(p, &end, 10));
        p = end + 1;
    }
}

inline Summary parse(const std::string& output) {
    Summary s;
    size_t key = output.rfind("\"step_reports\":");
    if (key == std::string::npos) return s;
    size_t line = output.rfind('\n', key);
    line = line == std::string::npos ? 0 : line + 1;
    std::string json = output.substr(line, output.find('\n', key) - line);
    if (json.empty() || json.front() != '{' || json.rfind("{\"event\"", 0) == 0) return s;
    s.found = true;
    s.json = json;
    s.step_reports = number_after(json, "step_reports");
    s.step_sum = number_after(json, "step_sum");
    s.step_sum_cm = double_after(json, "step_sum_cm");
    s.exact_sum = double_after(json, "exact_sum");
    s.exact_sum_cm = double_after(json, "exact_sum_cm");
    s.dpi = double_after(json, "dpi");
    s.picks = number_after(json, "picks");
    s.unmeasured = number_after(json, "unmeasured");
    for (size_t at = json.find("{\"time\""); at != std::string::npos;
         at = json.find("{\"time\"", at + 1)) {
        const std::string one = json.substr(at, json.find('}', at) - at);
        Summary::Pick p;
        long long x_window = number_after(one, "x_window"); // only for another application's
        p.window = x_window > 0 ? static_cast<unsigned long long>(x_window) : 0;
        p.title = string_after(one, "title", 0);
        p.cls = string_after(one, "class", 0);
        ints_after(one, "rect", 0, p.rect, 4);
        ints_after(one, "point", 0, p.point, 2);
        s.picked.push_back(p);
    }
    return s;
}

// openbox with no mouse bindings on the root or the frames, so that every
// click reaches the client under it.
// `mouse`: the manager's mouse bindings; none by default.  Any binding on a
// client window is a passive grab there, which holds a press until the
// manager lets it through.
inline std::string openbox_config(const std::string& dir, const std::string& mouse = "<mouse/>") {
    std::string path = dir + "/rc.xml";
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n"
                           "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                           "  <placement><policy>Smart</policy></placement>\n"
                           "  <focus><focusNew>no</focusNew></focus>\n"
                           "  <theme><animateIconify>no</animateIconify></theme>\n"
                           "  <keyboard/>\n  "
                        << mouse << "\n</openbox_config>\n";
    return path;
}

// What a manager's default configuration does with a press on a window:
// focus and raise it, through a passive grab of the button.
inline const char* kClickToFocus =
    "<mouse><context name=\"Client\"><mousebind button=\"Left\" action=\"Press\">"
    "<action name=\"Focus\"/><action name=\"Raise\"/></mousebind></context></mouse>";

} // namespace summary
