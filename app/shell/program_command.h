#pragma once
// What the running program can be asked from outside its main window: by a
// second start, over the session bus, from the tray icon. Each does what
// the main window's button of that name does.

namespace r57::shell {

enum class ProgramCommand { Capture, Feed, ShowSettings, Quit };

} // namespace r57::shell
