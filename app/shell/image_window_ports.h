#pragma once
// The image window's part in a capture: the projector screenshot (the
// window hides the main window, the marks and itself for it, and asks first
// when its image is unsaved) and the view that shows the composition. GUI
// thread only; the window outlives both.
#include "capture/scan_view.h"
#include "gui/image/image_window.h"
#include "ports/screen_source.h"

#include <functional>

namespace r57::shell {

class ImageWindowScreenSource final : public ports::ScreenSource {
public:
    explicit ImageWindowScreenSource(image::ImageWindow &image) : m_image(image) {}

    bool CaptureProjectorDisplay(image::Raster &screenshot) override {
        return m_image.grabProjector(screenshot);
    }

private:
    image::ImageWindow &m_image;
};

class ImageWindowScanView final : public capture::ScanView {
public:
    explicit ImageWindowScanView(image::ImageWindow &image) : m_image(image) {}

    void showScan(image::ComposedScan scan) override { m_image.showScan(std::move(scan)); }
    void showingAlbumPage(const std::filesystem::path &album, int number) override {
        m_image.showingAlbumPage(album, number);
        if (m_pageAdded)
            m_pageAdded(album, number);
    }
    void showingSavedFile(const std::filesystem::path &file) override {
        m_image.savedElsewhere(file);
    }
    void showingText(const std::shared_ptr<text::PendingText> &text) override {
        m_image.showingText(text);
    }

    // Told of each page a capture added (the album window shows it).
    void setPageAdded(std::function<void(const std::filesystem::path &, int)> pageAdded) {
        m_pageAdded = std::move(pageAdded);
    }

private:
    image::ImageWindow &m_image;
    std::function<void(const std::filesystem::path &, int)> m_pageAdded;
};

} // namespace r57::shell
