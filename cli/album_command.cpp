/*
 * Implements the album subcommands of r57cli. addAlbumCommands registers list, show, export, add
 * and new with CLI11; each stores its AlbumAction in the shared AlbumOptions and calls chosen, and
 * runAlbum later dispatches on that action. list and new work on the albums root, while the others
 * first resolve NAME with findAlbum; add works on the folder directly, and show and export read
 * the album's contents first. Every action reports through CommandOutput, as JSON or text, and
 * turns failures into ExitCode values.
 */
#include "album_command.h"

#include "album/album_export.h"
#include "album/album_library.h"
#include "album/page_words.h"
#include "capture/export_page_text.h"
#include "command_output.h"
#include "config/ini_settings.h"
#include "image/codecs/read_image_file.h"
#include "image_compose.h"
#include "platform/system/interrupt.h"
#include "platform/system/terminal.h"
#include "progress_bar.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <iostream>

namespace r57::cli {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// position is the page's 1-based place in the album, unlike page.number, which names its folder;
// with an empty root only the folder's last component is reported.
json pageJson(const album::PageRecord &page, int position) {
    return {{"page", position},
            {"folder", album::pageFolder("", page.number).filename().string()},
            {"captured", page.captured},
            {"marksFound", page.foundMarks},
            {"composed", page.look.has_value()}};
}

// Each album becomes one tab-separated text line of name, page count and title, with "page" made
// plural except for exactly 1.
ExitCode list(const fs::path &albums, const CommandOutput &out) {
    json items = json::array();
    std::string text;
    for (const album::AlbumSummary &a : album::listAlbums(albums)) {
        items.push_back({{"name", a.name},
                         {"title", a.title},
                         {"created", a.created},
                         {"pages", a.pages},
                         {"folder", a.folder.string()}});
        text += a.name + "\t" + std::to_string(a.pages) + " page" + (a.pages == 1 ? "" : "s") +
                "\t" + a.title + "\n";
    }
    // With no albums the text is empty, so the trailing newline is dropped only when there is one.
    if (!text.empty())
        text.pop_back();
    out.result({{"albums", items}}, text);
    return ExitCode::Ok;
}

// The text always starts with the title line, so pop_back has a newline to drop. Pages without a
// composed look are marked as board only, and read problems follow as damaged lines.
ExitCode show(const album::AlbumContents &a, const CommandOutput &out) {
    json pages = json::array();
    std::string text = a.title + " (" + a.name + ")\n";
    int position = 0;
    for (const album::PageRecord &page : a.pages) {
        ++position;
        pages.push_back(pageJson(page, position));
        text += "  " + album::pageBookmark(position, page.captured) +
                (page.look ? "" : "  (board only)") + "\n";
    }
    json problems = json::array();
    for (const album::PageProblem &p : a.problems) {
        problems.push_back(p.message);
        text += "  damaged: " + p.message + "\n";
    }
    text.pop_back();
    out.result({{"name", a.name},
                {"title", a.title},
                {"created", a.created},
                {"folder", a.folder.string()},
                {"pages", pages},
                {"problems", problems}},
               text);
    return ExitCode::Ok;
}

// PDF output needs both a .pdf output name and no --type; otherwise --type is required and is
// mapped through a made-up file name, so --type png with -o out.pdf writes images. A missing
// --type outside PDF is a usage error.
ExitCode exportAlbum(const album::AlbumContents &a, const AlbumOptions &options,
                     const config::ProgramOptions &program, const CommandOutput &out) {
    const auto type = output::fileTypeForName(options.output);
    const bool pdf = type == output::FileTypeCode::Pdf && options.type.empty();
    std::optional<output::FileTypeCode> imageType;
    if (!pdf) {
        if (options.type.empty())
            return out.fail(ExitCode::Usage, "r57cli: export to a .pdf file, or to a folder "
                                             "with --type jpg or --type png");
        imageType = output::fileTypeForName("x." + options.type);
        if (!imageType || *imageType == output::FileTypeCode::Pdf)
            return out.fail(ExitCode::Usage, "r57cli: --type must be jpg or png");
    }
    platform::Interrupt interrupt;
    ProgressBar bar(platform::stderrIsTerminal());
    album::ExportCallbacks callbacks;
    // The percentage is done * 100 / total, with an empty album counting as 100; the label names
    // the next page, clamped so done 3 of 3 shows "Page 3 of 3". Returning false, once an
    // interrupt is requested, cancels the export.
    callbacks.progress = [&](int done, int total) {
        bar.show(total == 0 ? 100 : done * 100 / total,
                 "Page " + std::to_string(std::min(done + 1, total)) + " of " +
                     std::to_string(total));
        return !interrupt.requested();
    };
    // Skipped pages are reported as they happen; they also end up in result.skipped and make the
    // exit code Failure.
    callbacks.skipped = [&](const std::string &message) {
        bar.finish();
        std::cerr << "r57cli: " << message << "\n";
    };
    const std::optional<text::RecognitionSettings> recognition =
        recognitionSettings(options.text, program);
    // Text recognition only applies to PDF export. A recognition problem is reported and the page
    // goes out without text rather than failing the export.
    if (pdf && recognition) {
        callbacks.pageText = [&](const album::PageRecord &page) {
            capture::ExportPageText found = capture::exportPageText(
                a.folder, page, *recognition, [&interrupt] { return !interrupt.requested(); });
            if (!found.problem.empty()) {
                bar.finish();
                std::cerr << "r57cli: " << found.problem << " The page has no text.\n";
            }
            return found.words;
        };
    }
    const album::ExportResult result =
        pdf ? album::exportAlbumPdf(a, options.output, callbacks)
            : album::exportAlbumImages(a, options.output, *imageType, callbacks);
    bar.finish();
    // A cancelled export reports that nothing was written; a failed one adds the exporter's error
    // text.
    if (result.status == album::ExportStatus::Cancelled)
        return out.fail(ExitCode::Cancelled, "r57cli: export cancelled; nothing was written");
    if (result.status == album::ExportStatus::Failed)
        return out.fail(ExitCode::FileError, "r57cli: export failed", result.error);
    json files = json::array();
    std::string text;
    for (const fs::path &file : result.files) {
        files.push_back(file.string());
        text += file.string() + "\n";
    }
    text.pop_back();
    out.result(
        {{"ok", true}, {"pages", result.pages}, {"files", files}, {"skipped", result.skipped}},
        text);
    // Files written with some pages skipped still give Failure.
    return result.skipped.empty() ? ExitCode::Ok : ExitCode::Failure;
}

// Reads the screenshot, composes it with the board scan the way a capture would, and fails when no
// board is found in the scan. The page is added before any text recognition, so a recognition
// failure leaves the page in place.
ExitCode add(const fs::path &folder, const AlbumOptions &options,
             const config::IniSettings &settings, const config::ProgramOptions &program,
             const CommandOutput &out) {
    image::Raster shot;
    const image::ReadResult read = image::readImageFile(options.screenshot, shot);
    if (read.status != image::ReadStatus::Ok)
        return out.fail(ExitCode::FileError, "r57cli: " + read.message);
    // Default CompositionOptions leave mark colour and kernels to the settings file.
    const image::ComposeSettings compose = composeSettings(CompositionOptions{}, settings);
    image::ComposedScan scan =
        image::ComposeScan(options.scan, {}, std::make_shared<const image::Raster>(shot), compose,
                           image::Screenshot::Release);
    if (!scan.hasBoard())
        return out.fail(ExitCode::FileError, "r57cli: " + options.scan + ": " + scan.message);
    album::NewPage page = album::newPageFor(scan, options.scan);
    page.screenshotFile = options.screenshot;
    std::string error;
    const auto number = album::addPage(folder, page, error);
    if (!number)
        return out.fail(ExitCode::FileError, "r57cli: the page could not be added", error);
    if (const auto recognition = recognitionSettings(options.text, program)) {
        if (const auto words = recogniseForPdf(shot, *recognition, std::cerr))
            album::writePageWords(folder, *number, *words);
    }
    // The album is read back to turn the new page number into its 1-based position; position stays
    // 0 when the album cannot be read or the page is not found.
    const auto contents = album::readAlbum(folder);
    int position = 0;
    for (std::size_t i = 0; contents && i < contents->pages.size(); ++i)
        if (contents->pages[i].number == *number)
            position = static_cast<int>(i) + 1;
    out.result({{"ok", true},
                {"album", folder.filename().string()},
                {"page", position},
                {"folder", album::pageFolder(folder, *number).string()}},
               "added page " + std::to_string(position) + " to " + folder.filename().string());
    return ExitCode::Ok;
}

} // namespace

// The callbacks capture o by reference, so the options must outlive parsing; chosen is copied into
// each.
void addAlbumCommands(CLI::App &app, AlbumOptions &o, const std::function<void()> &chosen) {
    CLI::App *album = app.add_subcommand(
        "album", "The albums: every capture also becomes a page of the current album (one a "
                 "day unless a new one is started), kept under the data folder");
    // Exactly one album subcommand must be given.
    album->require_subcommand(1);
    const auto action = [&o, chosen](AlbumAction a) {
        return [&o, chosen, a] {
            o.action = a;
            chosen();
        };
    };
    // Every album command prints JSON on request.
    const auto command = [&](const char *name, const char *description, AlbumAction a) {
        CLI::App *sub = album->add_subcommand(name, description);
        sub->add_flag("--json", o.json, "Print JSON");
        sub->callback(action(a));
        return sub;
    };
    command("list", "List the albums, oldest first", AlbumAction::List);

    command("show", "List an album's pages in order", AlbumAction::Show)
        ->add_option("NAME", o.name, "Album folder name or title")
        ->required();

    CLI::App *e = command("export",
                          "Export an album as one PDF (a page and a bookmark per capture), or as "
                          "numbered images into a folder (--type)",
                          AlbumAction::Export);
    e->add_option("NAME", o.name, "Album folder name or title")->required();
    e->add_option("-o,--output", o.output, "FILE.pdf, or a folder with --type")->required();
    // The IsMember check rejects other types at parse time; exportAlbum still rejects any type
    // that maps to PDF.
    e->add_option("--type", o.type, "jpg or png: numbered image files into the -o folder")
        ->check(CLI::IsMember({"jpg", "png"}));
    addTextRecognitionOptions(*e, o.text);

    CLI::App *a = command("add",
                          "Add a page from a board scan and a projector screenshot (composed as a "
                          "capture would be; mark colour and kernels from the settings file)",
                          AlbumAction::Add);
    a->add_option("NAME", o.name, "Album folder name or title")->required();
    a->add_option("SCAN", o.scan, "Board scan (PNG or JPEG)")->required();
    a->add_option("SHOT", o.screenshot, "Projector screenshot (PNG or JPEG)")->required();
    addTextRecognitionOptions(*a, o.text);

    command("new", "Start a new album, which the following captures join", AlbumAction::New)
        ->add_option("TITLE", o.title, "The album's title (default: the date)");
}

// list and new need no existing album; every other action resolves NAME first, and an unknown name
// is a usage error. Any action not handled above falls through to export.
ExitCode runAlbum(const AlbumOptions &options, const config::IniSettings &settings,
                  const fs::path &albums, const config::ProgramOptions &program) {
    const CommandOutput out(options.json);
    if (options.action == AlbumAction::List)
        return list(albums, out);
    if (options.action == AlbumAction::New) {
        std::string error;
        const auto folder =
            album::startAlbum(albums, options.title, std::chrono::system_clock::now(), error);
        if (!folder)
            return out.fail(ExitCode::FileError, "r57cli: the album could not be made", error);
        const auto contents = album::readAlbum(*folder);
        // The title is read back from the new album, falling back to the requested one when it
        // cannot be read.
        out.result({{"ok", true},
                    {"name", folder->filename().string()},
                    {"title", contents ? contents->title : options.title},
                    {"folder", folder->string()}},
                   folder->filename().string());
        return ExitCode::Ok;
    }
    std::string error;
    const auto folder = album::findAlbum(albums, options.name, error);
    if (!folder)
        return out.fail(ExitCode::Usage, "r57cli: " + error);
    if (options.action == AlbumAction::Add)
        return add(*folder, options, settings, program, out);
    const auto contents = album::readAlbum(*folder);
    if (!contents)
        return out.fail(ExitCode::FileError, "r57cli: " + folder->string() + ": not readable");
    if (options.action == AlbumAction::Show)
        return show(*contents, out);
    return exportAlbum(*contents, options, program, out);
}

} // namespace r57::cli
