/*
 * Sends the image to standard output in stages. stageStandardOutput checks the request and names a
 * file in a new private temporary folder. Once the image is written there,
 * sendStagedToStandardOutput copies it out and removes the folder, and dropStaged removes the
 * folder when nothing is sent.
 */
#include "standard_output.h"

#include "platform/system/folders.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <system_error>
#include <vector>

namespace r57::cli {

namespace fs = std::filesystem;

fs::path stageStandardOutput(const std::string &type, bool json, std::string &error) {
    if (json) {
        error = "r57cli: --json and -o - cannot share standard output";
        return {};
    }
    if (::isatty(STDOUT_FILENO)) {
        error = "r57cli: -o - writes the image to standard output, which is a terminal here; "
                "pipe it into a program or give a file name";
        return {};
    }
    if (type != "jpg" && type != "png" && type != "pdf") {
        error = "r57cli: -o - needs --type jpg, png or pdf";
        return {};
    }
    const fs::path folder = platform::makePrivateTempFolder("r57cli-out-");
    if (folder.empty()) {
        error = "r57cli: no temporary folder for the image";
        return {};
    }
    // Example: type png gives image.png inside the new folder.
    return folder / ("image." + type);
}

bool sendStagedToStandardOutput(const fs::path &staged) {
    // A reader that went away is a failure to report, not a signal that ends
    // the process before the staged file is gone.
    ::signal(SIGPIPE, SIG_IGN);
    // Stays false when the staged file cannot be opened.
    bool sent = false;
    const int in = ::open(staged.c_str(), O_RDONLY | O_CLOEXEC);
    if (in >= 0) {
        std::vector<char> buffer(256 * 1024);
        sent = true;
        for (;;) {
            const ssize_t got = ::read(in, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                // A read error ends the copy as a failure; end of file keeps whatever result the
                // writes earned.
                sent = sent && got == 0;
                break;
            }
            // Writes may be partial, so done advances until the whole chunk is out; a failed or
            // zero-length write stops the copy.
            for (ssize_t done = 0; done < got && sent;) {
                const ssize_t put = ::write(STDOUT_FILENO, buffer.data() + done,
                                            static_cast<std::size_t>(got - done));
                if (put < 0 && errno == EINTR)
                    continue;
                sent = put > 0;
                done += put > 0 ? put : 0;
            }
            if (!sent)
                break;
        }
        ::close(in);
    }
    // The folder goes in every case, even when the file could not be opened or the copy failed.
    dropStaged(staged);
    return sent;
}

void dropStaged(const fs::path &staged) {
    std::error_code ignored;
    // Removes the parent folder, so staged must be a file alone in its own folder, as
    // stageStandardOutput makes it.
    fs::remove_all(staged.parent_path(), ignored);
}

} // namespace r57::cli
