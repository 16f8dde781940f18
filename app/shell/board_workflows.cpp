#include "board_workflows.h"

#include "album/album_library.h"
#include "capture/option_tasks.h"
#include "config/program_options.h"
#include "gui/image/image_window.h"
#include "shell/main_window.h"

#include <chrono>
#include <utility>

namespace r57::shell {

namespace {

// Sets what runs and clears it on every way out, an exception included.
class RunningFlag {
public:
    RunningFlag(BoardWorkflows::Activity &flag, BoardWorkflows::Activity activity) : m_flag(flag) {
        m_flag = activity;
    }
    ~RunningFlag() { m_flag = BoardWorkflows::Activity::Idle; }
    RunningFlag(const RunningFlag &) = delete;
    RunningFlag &operator=(const RunningFlag &) = delete;

private:
    BoardWorkflows::Activity &m_flag;
};

} // namespace

BoardWorkflows::BoardWorkflows(MainWindow &main, image::ImageWindow &image, capture::QtUi &ui,
                               std::filesystem::path dataFolder)
    : m_main(main), m_image(image), m_ui(ui), m_window(main), m_screen(image), m_view(image),
      m_board(ui, main.values().ModelText, std::move(dataFolder)), m_clock(&m_board.clock),
      m_lan(&m_board.lan), m_usb(&m_board.usb) {
    // Whatever the capture shows, through the workflows' Ui or the
    // screenshot's own questions, goes through the main window.
    main.setMessageWatcher([this](const std::string &text) {
        if (m_activity == Activity::Capturing)
            m_messages.push_back(text);
    });
}

void BoardWorkflows::useBoardPorts(ports::Clock &clock, ports::LanBoardChannel &lan,
                                   ports::UsbBoardChannel &usb) {
    m_clock = &clock;
    m_lan = &lan;
    m_usb = &usb;
}

capture::WorkflowPorts BoardWorkflows::ports() {
    return {m_ui,    *m_clock,          m_window,        *m_lan,
            *m_usb,  m_main.settings(), m_main.values(), m_board.dataFolder(),
            &m_view, &m_notifier};
}

capture::CaptureRequest BoardWorkflows::request(bool joinAlbum) {
    // The connection stays in the working values, where the settings dialog
    // keeps it; the image window gives the mark colour, kernels and screen.
    capture::CaptureRequest r;
    r.compose = m_image.composeSettings();
    // The board tells its variant during the capture; the last one's does
    // not count.
    r.compose.wideBoard = false;
    r.screenshot = &m_screen;
    r.tasks.show = true;
    // Read now, so that a change in the settings dialog counts from the next
    // capture. Without an album the capture is still shown.
    const config::ProgramOptions options = config::loadProgramOptions(m_main.optionsFile());
    if (joinAlbum)
        r.tasks.autoSave = capture::autoSaveTask(options);
    r.tasks.recognition = capture::recognitionTask(options);
    if (joinAlbum && options.keepCapturesInAlbum) {
        std::string error;
        if (const auto album = album::currentAlbum(album::albumsFolder(m_board.dataFolder()),
                                                   std::chrono::system_clock::now(), error))
            r.tasks.album = *album;
    }
    return r;
}

std::optional<capture::CaptureOutcome> BoardWorkflows::capture() {
    if (running()) {
        return std::nullopt;
    }
    CaptureEnding ending;
    {
        RunningFlag flag(m_activity, Activity::Capturing);
        m_messages.clear();
        const capture::CaptureRequest asked = request(true);
        ending.album = asked.tasks.album;
        m_lastCapture = capture::CaptureWorkflow(ports()).run(asked);
    }
    if (m_captureEnded) {
        ending.outcome = *m_lastCapture;
        ending.messages = std::exchange(m_messages, {});
        m_captureEnded(ending);
    }
    return m_lastCapture;
}

std::optional<capture::FeedOutcome> BoardWorkflows::feed() {
    if (running()) {
        return std::nullopt;
    }
    RunningFlag running(m_activity, Activity::Feeding);
    return capture::FeedWorkflow(ports()).run(request(false));
}

} // namespace r57::shell
