#pragma once
// The image window. For now it holds the monitor table that the settings
// dialog, the marks and the keep-visible check read; the image display comes
// with the capture workflow. GUI thread only.
#include "image/ui/monitortable.h"

#include <QWidget>

#include <string>

namespace r57::image {

class TfrmImg : public QWidget {
public:
    TfrmImg();

    MonitorTable &monitorTable() { return m_monitorTable; }
    const MonitorTable &monitorTable() const { return m_monitorTable; }
    // Rebuilds the monitor table: 0 done, 2 failed.
    int EnumerateMonitors();

    // Name the shown image was saved under; empty while it is unsaved.
    const std::string &SavedFileName() const { return m_savedFileName; }

private:
    MonitorTable m_monitorTable;
    std::string m_savedFileName;
};

} // namespace r57::image
