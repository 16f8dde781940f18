/*
 * Exports one C-linkage function that returns a constant table of this module's entry points,
 * headed by the table's own size and the version text.
 */
#include "qt_module.h"
#include "qt_parts.h"

namespace {

constexpr r57::cli::QtModuleEntries kEntries{
    sizeof(r57::cli::QtModuleEntries), R57_VERSION_TEXT,         &r57::cli::newDisplayGrab,
    &r57::cli::printPicture,           &r57::cli::notifyDesktop, &r57::cli::holdClipboard};

} // namespace

extern "C" __attribute__((visibility("default"))) const r57::cli::QtModuleEntries *
r57cli_qt_entries() {
    return &kEntries;
}
