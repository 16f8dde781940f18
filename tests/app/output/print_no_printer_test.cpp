// With no print system to ask, printing says "Printer Error" and prints
// nothing (CUPS_SERVER points at a socket that does not exist).
#include "gui/output/print_controller.h"

#include "../shell/qt_app.h"

#include <gtest/gtest.h>

namespace r57::output {
namespace {

TEST(PrintWithoutPrinters, SaysPrinterError) {
    testApp();
    config::IniSettings settings;
    PrintController controller(settings, nullptr);
    std::vector<std::string> messages;
    controller.setMessageSink(
        [&](const std::string &, const std::string &text) { messages.push_back(text); });
    bool asked = false;
    controller.setPrintDialog([&](QPrinter &) { return asked = true; });
    OutputSource source;
    source.merge = [] { return std::optional<image::Raster>(image::Raster(8, 6)); };
    source.loadedWidth = 8;
    source.loadedHeight = 6;
    EXPECT_EQ(controller.printActionClick(true, source), PrintResult::NoPrinters);
    EXPECT_EQ(messages, (std::vector<std::string>{kPrinterErrorText}));
    EXPECT_FALSE(asked);
}

} // namespace
} // namespace r57::output
