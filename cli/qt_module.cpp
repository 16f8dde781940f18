#include "qt_module.h"

#include "platform/system/folders.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <system_error>

namespace r57::cli {

namespace {

namespace fs = std::filesystem;

// Beside r57cli (the build tree), else where an installation puts it: both
// relative to r57cli's own file, never through the loader's search path,
// which could find another build's module.
fs::path modulePath(const fs::path &programFolder) {
    fs::path beside = programFolder / R57_QT_MODULE_NAME;
    std::error_code ec;
    if (fs::exists(beside, ec)) {
        return beside;
    }
    return (programFolder / R57_QT_MODULE_FROM_BINDIR / R57_QT_MODULE_NAME).lexically_normal();
}

// The loader's last error without the file's name in front, which the
// message names already.
std::string loaderError(const fs::path &path, const char *fallback) {
    const char *error = dlerror();
    std::string reason = error != nullptr ? error : fallback;
    const std::string named = path.string() + ": ";
    if (reason.rfind(named, 0) == 0) {
        reason.erase(0, named.size());
    }
    return reason;
}

const QtModuleEntries *load(std::string &failure) {
    const fs::path folder = platform::programFolder();
    if (folder.empty()) {
        failure = "r57cli: the display grab and printing are in " R57_QT_MODULE_NAME
                  ", found from r57cli's own folder, which /proc/self/exe does not give";
        return nullptr;
    }
    const fs::path path = modulePath(folder);
    const std::string cannot =
        "r57cli: the display grab and printing could not be loaded from " + path.string() + ": ";
    // Every symbol resolved now: a missing Qt library shows here, not in
    // the middle of a capture.
    void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        failure = cannot + loaderError(path, "unknown reason");
        return nullptr;
    }
    // Never unloaded: Qt does not take being unloaded from a running process.
    using EntryFunction = const QtModuleEntries *(*)();
    const auto entry = reinterpret_cast<EntryFunction>(dlsym(module, "r57cli_qt_entries"));
    if (entry == nullptr) {
        failure = cannot + loaderError(path, "no entry table");
        return nullptr;
    }
    const QtModuleEntries *entries = entry();
    if (entries->size != sizeof(QtModuleEntries) ||
        std::strcmp(entries->version, R57_VERSION_TEXT) != 0) {
        failure = cannot + "it belongs to another build of r57cli than " R57_VERSION_TEXT;
        return nullptr;
    }
    return entries;
}

} // namespace

const QtModuleEntries *loadQtModule(std::string &failure) {
    static std::string s_failure;
    static const QtModuleEntries *const s_entries = load(s_failure);
    failure = s_failure;
    return s_entries;
}

} // namespace r57::cli
