/*
 * Registers the detect, compose and ocr subcommands, and print when withPrint is set, on a CLI11
 * app so that parsing writes each option straight into the matching member of the shared
 * CommandRequest. Each subcommand's callback records in request.command which command was given.
 * The option structs are reached through pointers into request, and the callbacks capture it by
 * reference, so request must outlive the parse. The option sets shared with other commands come
 * from addCompositionOptions and addTextRecognitionOptions.
 */
#include "commands.h"

#include <CLI/CLI.hpp>

namespace r57::cli {

void addImageCommands(CLI::App &app, CommandRequest &request, bool withPrint) {
    // CLI11 stores parsed values through these pointers into request, so their targets must stay
    // in place until parsing ends.
    DetectOptions *detect = &request.detect;
    CLI::App *d = app.add_subcommand(
        "detect", "Find the projected area in a board scan from its four ring marks and print "
                  "its corners as JSON (top-left, top-right, bottom-right, bottom-left; all zero "
                  "when nothing was found) with the marks that were not found under \"missing\" "
                  "(\"top-left\", \"top-right\", \"bottom-right\", \"bottom-left\")");
    d->add_option("IMAGE", detect->image, "Board scan (PNG or JPEG, recognised by content)")
        ->required();
    // Passing false leaves --screen off detect; only compose passes true, because only the
    // composition's fallback uses a screen size.
    addCompositionOptions(*d, detect->composition, false);
    // CLI11 runs a subcommand's callback only when that subcommand appeared, so request.command
    // names the one that was given.
    d->callback([&request] { request.command = Command::Detect; });

    ComposeOptions *compose = &request.compose;
    CLI::App *c = app.add_subcommand(
        "compose",
        "Lay a projector screenshot under the handwriting of a board scan, as the image window "
        "does after a capture, and save the result at the board image's size. The smoothing "
        "kernels and the default mark colour come from the settings file (--settings).\n"
        "When no marks are found (or they are implausibly skewed) the projection goes to a "
        "tenth of the display size that the image window would fit on the screen (--screen).");
    c->add_option("BOARD", compose->board, "Board scan (PNG or JPEG)")->required();
    c->add_option("SCREENSHOT", compose->screenshot, "Projector screenshot (PNG or JPEG)")
        ->required();
    // The output name is required even for standard output: "-" is handled in runCompose, which
    // stages a file and reads its format from --type.
    c->add_option("-o,--output", compose->output,
                  "Output file; .jpg/.jpeg, .png or .pdf (any case) chooses the format. - writes "
                  "the image to standard output (not a terminal) in the type --type names")
        ->required();
    // IsMember rejects anything but the three names; runCompose reads the value only when the
    // output is "-".
    c->add_option("--type", compose->type, "With -o -: jpg, png or pdf")
        ->check(CLI::IsMember({"jpg", "png", "pdf"}));
    addCompositionOptions(*c, compose->composition, true);
    // The delimiter splits "40,30" into header 40 and footer 30, expected(2) demands exactly two
    // values, and NonNegativeNumber rejects negatives. runCompose uses the strips only when the
    // vector holds exactly two values.
    c->add_option("--strips", compose->strips,
                  "HEADER,FOOTER: split off header and footer strips of these heights and lay "
                  "them over the result, as for a board whose page values ask for them")
        ->delimiter(',')
        ->expected(2)
        ->check(CLI::NonNegativeNumber);
    c->add_flag("--json", compose->json, "Print the corners used and the output size as JSON");
    c->add_flag("--copy", compose->copy,
                "Also put the composed image on the desktop's clipboard (PNG, and the written "
                "file); it stays there after r57cli ends, until something else is copied");
    addTextRecognitionOptions(*c, compose->text);
    c->callback([&request] { request.command = Command::Compose; });

    OcrOptions *ocr = &request.ocr;
    CLI::App *o = app.add_subcommand(
        "ocr", "Recognise the printed text of a projector screenshot and print its words as "
               "JSON: the screenshot's width and height, and each word's text, box [x, y, "
               "width, height] in screenshot pixels and confidence (0 to 100); words rated "
               "below 50 are left out. Handwriting is not read");
    o->add_option("SCREENSHOT", ocr->screenshot, "Projector screenshot (PNG or JPEG)")->required();
    // --ocr and --lang are two names for one option, both writing ocr->text.languages.
    o->add_option("--ocr,--lang", ocr->text.languages,
                  "Languages, e.g. eng or eng+deu (default: the options file's, else eng)");
    o->callback([&request] { request.command = Command::Ocr; });

    // A build without printing stops here, so its parser never knows a print subcommand.
    if (!withPrint) {
        return;
    }
    PrintCommandOptions *print = &request.print;
    CLI::App *p = app.add_subcommand(
        "print", "Print a saved image on one landscape page, as the image window prints it: "
                 "100 device units inside the paper's edges, aspect ratio kept, collation off, "
                 "document name Scanslate");
    p->add_option("FILE", print->image, "Image (PNG or JPEG, recognised by content)")->required();
    p->add_option("--printer", print->printer, "Print queue (default: the default printer)");
    // CLI11 rejects counts outside 1 to 999 at parse time; without the option the struct's default
    // of one copy stays.
    p->add_option("--copies", print->copies, "Number of copies")->check(CLI::Range(1, 999));
    p->callback([&request] { request.command = Command::Print; });
}

} // namespace r57::cli
