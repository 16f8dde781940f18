#pragma once
// The process environment. Setting a variable is not thread-safe: main
// thread, before any other thread or the application object exists.
#include <string>

namespace r57::platform {

// True when the variable exists and is not empty.
bool isEnvironmentSet(const char *name);

// The variable's text; empty when it does not exist.
std::string environmentText(const char *name);

// Sets (or replaces) the variable for this process and the processes it
// starts; false when the system refuses.
bool setEnvironment(const char *name, const std::string &value);

} // namespace r57::platform
