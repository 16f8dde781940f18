#pragma once
// The main window's working values: the connection, board and mark state that
// the settings dialog, the marks and the board workflows share. Owned by
// MainWindow and lent to the others; r57cli keeps its own for one command.
// GUI thread only.
#include "capture/connection_rules.h"
#include "capture/workflow_timings.h"
#include "image/geometry/monitor_table.h"
#include "raster/raster.h"

#include <ctime>
#include <string>

namespace r57::capture {

struct WorkingValues {
    bool ShutdownPending = false;
    bool AutoPlayBlocked = false;
    std::string BoardAddress;
    int BoardPort = 60001;
    ConnectionMode ConnectMode = ConnectionMode::Automatic;
    int BoardPassword = 0;
    bool NetworkCapture = false;
    bool LongFeed = false;
    std::time_t LastBoardCommandTime = 0;
    std::string ModelText;
    char ModelVariant = 0;
    int BoardValue1 = 0;
    int BoardValue2 = 0;
    int BoardValue3 = 0;
    int BoardValue4 = 0;
    int MonitorIndex = 0;
    int MarkColourIndex = 0;
    image::Rgb MarkColour{255, 255, 255};
    bool MarksShown = false;
    bool MarkPhase = true;
    bool MarkClicksEnabled = false;
    image::Rgb CornerColour{};
    image::ScreenArea ProjectorMonitor; // the monitor the marks were last placed on
    WorkflowTimings timings;
};

} // namespace r57::capture
