/*
 * Builds 3x3 kernels from the Filter and FilterL settings and picks one by image size.
 */
#include "config/ini_settings.h"

namespace r57::config {

FilterKernel largeImageKernel(const IniSettings &s) {
    return {{s.Filter0, s.Filter1, s.Filter2, s.Filter3, s.Filter4, s.Filter5, s.Filter6, s.Filter7,
             s.Filter8},
            static_cast<std::uint16_t>(s.FilterDiv)};
}

FilterKernel smallImageKernel(const IniSettings &s) {
    return {{s.FilterL0, s.FilterL1, s.FilterL2, s.FilterL3, s.FilterL4, s.FilterL5, s.FilterL6,
             s.FilterL7, s.FilterL8},
            static_cast<std::uint16_t>(s.FilterLDiv)};
}

FilterKernel kernelForImage(const IniSettings &settings, int width, int height) {
    // Both sides must reach their bound; 1280x720 fails on height and gets the small-image kernel.
    return (width >= 1024 && height >= 768) ? largeImageKernel(settings)
                                            : smallImageKernel(settings);
}

} // namespace r57::config
