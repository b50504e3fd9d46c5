// Modules: libraries that register a descriptor when their shared object loads.
//
// | real system                                  | here                                        |
// |----------------------------------------------|---------------------------------------------|
// | LoadLibrary reads a file from a search path  | "X.DLL" opens libx.so.0 (the ABI's major)   |
// |                                              | beside libwinsys, then on the loader's      |
// |                                              | path, then libx.so the same way; names with |
// |                                              | a path or without ".DLL" are refused        |
// | a module's usage count; WEP at 0             | the same                                    |
// | LibMain may refuse the load                  | the same; the exit entry does not run then  |
// | the module is unloaded at usage 0            | the shared object is closed at the next     |
// |                                              | safe point (modules_collect), so a library  |
// |                                              | that frees itself keeps running its code    |
// | full path from GetModuleFileName             | the registered file name ("KROVETAL.DLL")   |
// | MakeProcInstance thunks                      | the procedure itself                        |
//
// A module the host linked (or opened itself) is never closed here.  At usage 0
// it runs its exit entry and loses its handle like any other; a later
// LoadLibrary starts it again under a new handle and runs its load entry again,
// but its static data is not reinitialized, since the object never left memory.
#include "seam.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace ws {
namespace {

constexpr int16_t kWepFreeDll = 0;
constexpr int kMaxUsage = 0x7FFF;

struct Module {
    const WinsysModuleDescriptor* descriptor = nullptr;
    HMODULE handle = 0; // 0 while dormant: registered, mapped, but not started
    int usage = 0;
    bool stopping = false;  // the exit entry is running
    void* loaded = nullptr; // our dlopen reference, if LoadLibrary opened it
};

struct Closing {
    void* loaded;
    const void* base; // where the object is mapped, to recognise calls from it
};

struct Modules {
    std::vector<std::unique_ptr<Module>> registered;
    std::vector<Closing> closing; // references to drop at the next safe point
    std::string directory;        // where libwinsys.so lies, once looked up
    bool directory_known = false;
};

// Not constinit: clang cannot constant-initialize the std::string member in a
// union.  Built as libwinsys loads, before any library that needs it.
Immortal<Modules> state;
Modules& mods() {
    return state.value;
}

bool same_name(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

Module* by_descriptor(const WinsysModuleDescriptor* d) {
    for (auto& m : mods().registered)
        if (m->descriptor == d) return m.get();
    return nullptr;
}

Module* by_file_name(const char* file_name) {
    for (auto& m : mods().registered)
        if (same_name(m->descriptor->file_name, file_name)) return m.get();
    return nullptr;
}

// A started module: one with a handle, also while its exit entry runs.
Module* started(HMODULE handle) {
    return lookup<Module>(Kind::Module, handle);
}

const void* object_base(const void* address) {
    Dl_info info{};
    return (address && dladdr(address, &info)) ? info.dli_fbase : nullptr;
}

// "KROVETAL.DLL" -> "libkrovetal.so"; empty for any other form of name.
std::string shared_object_name(const char* file_name) {
    if (!file_name) return {};
    size_t length = std::strlen(file_name);
    if (length <= 4 || length > 255 || !same_name(file_name + length - 4, ".dll")) return {};
    std::string base(file_name, length - 4);
    if (base.find_first_of("/\\:") != std::string::npos) return {};
    for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "lib" + base + ".so";
}

} // namespace

const std::string& winsys_directory() {
    Modules& m = mods();
    if (!m.directory_known) {
        m.directory_known = true;
        Dl_info info{};
        if (dladdr(reinterpret_cast<const void*>(&winsys_directory), &info) && info.dli_fname) {
            std::string path = info.dli_fname;
            size_t slash = path.rfind('/');
            if (slash != std::string::npos) m.directory = path.substr(0, slash + 1);
        }
    }
    return m.directory;
}

namespace {

// Gives a registered module a handle and usage 1 and runs its load entry.
// False when it refused or no handle was left; it is dormant again then.
bool start(Module& m) {
    HMODULE handle = handle_new(Kind::Module, &m);
    if (handle == 0) return false;
    m.handle = handle;
    m.usage = 1;
    if (!m.descriptor->lib_main) return true;
    char command_line[1] = {'\0'};
    if (m.descriptor->lib_main(handle, handle, 0, command_line) != 0) return true;
    // Whatever the load entry set up under this handle goes with it.
    hooks_remove_module(handle);
    handle_delete(handle);
    m.handle = 0;
    m.usage = 0;
    return false;
}

void hand_back_reference(Module& m) {
    if (!m.loaded) return;
    mods().closing.push_back(Closing{m.loaded, object_base(m.descriptor)});
    m.loaded = nullptr;
}

void stop(Module& m) {
    m.stopping = true;
    if (m.descriptor->wep) m.descriptor->wep(kWepFreeDll);
    hooks_remove_module(m.handle);
    handle_delete(m.handle);
    m.handle = 0;
    m.stopping = false;
    hand_back_reference(m);
}

// Drops the references of stopped modules, except one into the object whose
// code called us: that object is on the stack and must stay mapped.  So may
// any other while a hook procedure runs (a message loop inside a hook, its
// module freed there), so nothing is dropped until the chain has returned.
void collect(const void* spare_base) {
    if (hooks_running()) return;
    std::vector<Closing> now;
    std::vector<Closing>& closing = mods().closing;
    for (auto it = closing.begin(); it != closing.end();) {
        if (spare_base && it->base == spare_base) {
            ++it;
        } else {
            now.push_back(*it);
            it = closing.erase(it);
        }
    }
    // Destructors run here and unregister their modules.
    for (const Closing& c : now) dlclose(c.loaded);
}

// Starts a dormant module again, taking back its pending reference if it has one.
HINSTANCE restart(Module& m) {
    std::vector<Closing>& closing = mods().closing;
    const void* base = object_base(m.descriptor);
    auto pending = std::find_if(closing.begin(), closing.end(),
                                [&](const Closing& c) { return c.base == base; });
    if (pending != closing.end()) {
        m.loaded = pending->loaded;
        closing.erase(pending);
    }
    if (start(m)) return m.handle;
    hand_back_reference(m);
    return 0;
}

HINSTANCE open(const std::string& object, const char* file_name) {
    // The runtime file of the ABI first (a runtime package ships no
    // development link), then the plain name a host's own library may have.
    void* loaded = nullptr;
    for (const std::string& name : {object + "." WINSYS_SOVERSION, object}) {
        if (!winsys_directory().empty())
            loaded = dlopen((winsys_directory() + name).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!loaded) loaded = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (loaded) break;
    }
    if (!loaded) return 0;
    // Its constructor registered and started it, unless it refused.
    Module* m = by_file_name(file_name);
    if (!m || m->handle == 0) {
        dlclose(loaded);
        return 0;
    }
    if (m->loaded)
        dlclose(loaded); // one reference of ours is enough
    else
        m->loaded = loaded;
    return m->handle;
}

} // namespace

bool module_valid(HMODULE module) {
    const Module* m = started(module);
    return m && m->usage > 0;
}

void modules_collect() {
    // Runs on every retrieval: nothing to do is the common case.
    if (mods().closing.empty()) return;
    collect(nullptr);
}
namespace {
const ResetStep registered{Part::Modules, modules_collect};
} // namespace

void module_counters(WsimCounters& out) {
    int n = 0;
    for (const auto& m : mods().registered)
        if (m->handle && m->usage > 0) ++n;
    out.modules = n;
}

} // namespace ws

using namespace ws;

void winsys_register_module(const WinsysModuleDescriptor* descriptor) {
    WS_ANY_THREAD("a library registers as its shared object is loaded");
    if (!descriptor || !descriptor->module_name || !descriptor->file_name) return;
    if (by_descriptor(descriptor) || by_file_name(descriptor->file_name)) return;
    if (!failing_with(false, [] {
            mods().registered.push_back(std::make_unique<Module>());
            return true;
        }))
        return; // unregistered: LoadLibrary fails for it
    Module& m = *mods().registered.back();
    m.descriptor = descriptor;
    if (!start(m)) winsys_unregister_module(descriptor);
}

// Runs from a library's destructor: when we close it, or at exit, or when a
// host that opened it itself closes it.  Nothing of the library may run now.
void winsys_unregister_module(const WinsysModuleDescriptor* descriptor) {
    WS_ANY_THREAD("a library unregisters as its shared object is unloaded");
    std::vector<std::unique_ptr<Module>>& modules = mods().registered;
    auto it = std::find_if(modules.begin(), modules.end(),
                           [&](const auto& m) { return m->descriptor == descriptor; });
    if (it == modules.end()) return;
    if ((*it)->handle) handle_delete((*it)->handle);
    modules.erase(it);
}

HINSTANCE LoadLibrary(LPCSTR file_name) {
    WS_OWNER_ONLY(0);
    if (!mods().closing.empty()) collect(object_base(__builtin_return_address(0)));
    std::string object = shared_object_name(file_name);
    if (object.empty()) return 0;
    if (faults_scheduled && fault_hit(WSIM_FAULT_LOAD_LIBRARY)) return 0;
    if (Module* m = by_file_name(file_name)) {
        if (m->handle == 0) return restart(*m);
        if (m->stopping || m->usage >= kMaxUsage) return 0;
        ++m->usage;
        return m->handle;
    }
    return open(object, file_name);
}

void FreeLibrary(HINSTANCE module) {
    WS_OWNER_ONLY();
    Module* m = started(module);
    if (!m || m->stopping || m->usage <= 0) return;
    if (--m->usage == 0) stop(*m);
}

int16_t GetModuleUsage(HINSTANCE module) {
    WS_OWNER_ONLY(0);
    const Module* m = started(module);
    return m ? static_cast<int16_t>(m->usage) : 0;
}

HMODULE GetModuleHandle(LPCSTR name) {
    WS_OWNER_ONLY(0);
    for (const auto& m : mods().registered)
        if (m->handle && m->usage > 0 &&
            (same_name(name, m->descriptor->module_name) ||
             same_name(name, m->descriptor->file_name)))
            return m->handle;
    return 0;
}

int16_t GetModuleFileName(HINSTANCE module, LPSTR buffer, int16_t size) {
    WS_OWNER_ONLY(0);
    const Module* m = started(module);
    if (!m || !buffer || size <= 0) return 0;
    size_t length = std::min(std::strlen(m->descriptor->file_name), static_cast<size_t>(size - 1));
    std::memcpy(buffer, m->descriptor->file_name, length);
    buffer[length] = '\0';
    return static_cast<int16_t>(length);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    WS_OWNER_ONLY(nullptr);
    const Module* m = started(module);
    if (!m || !name) return nullptr;
    const WinsysModuleDescriptor& d = *m->descriptor;
    auto ordinal = reinterpret_cast<uintptr_t>(name);
    for (WORD i = 0; d.exports && i < d.export_count; ++i) {
        const WinsysExport& e = d.exports[i];
        if (ordinal <= 0xFFFF ? e.ordinal == ordinal : same_name(e.name, name)) return e.address;
    }
    return nullptr;
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE /*instance*/) {
    WS_OWNER_ONLY(nullptr);
    return proc;
}
void FreeProcInstance(FARPROC /*proc*/) {
    WS_OWNER_ONLY();
}
