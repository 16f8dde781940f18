#pragma once
// The application object a module entry makes when the process has none
// yet. Qt keeps the argument count and vector it is given, so they outlive
// every object made here.
#include <memory>

namespace r57::cli {

template <class Application> std::unique_ptr<Application> makeModuleApplication() {
    static int argc = 1;
    static char name[] = "r57cli";
    static char *argv[] = {name, nullptr};
    return std::make_unique<Application>(argc, argv);
}

} // namespace r57::cli
