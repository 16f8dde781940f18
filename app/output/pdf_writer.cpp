#include "pdf_writer.h"

#include "image/codecs/png_chunks.h"
#include "image/codecs/read_image_file.h"
#include "image/codecs/stdio_file.h"
#include "output/atomic_file.h"
#include "output/band_deflate.h"
#include "output/pdf_text_layer.h"
#include "platform/system/regular_file.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>

namespace r57::output {

namespace {

struct ErrorContext {
    const PdfCallbacks *callbacks;
    bool failed;
};

std::string formatPdfError(unsigned long errorNo, unsigned long detailNo) {
    char text[96];
    std::snprintf(text, sizeof text, "ERROR: error_no=%04X, detail_no=%d\n",
                  static_cast<unsigned>(errorNo), static_cast<int>(detailNo));
    return text;
}

void report(ErrorContext &context, unsigned long errorNo, unsigned long detailNo) {
    if (!context.failed && context.callbacks->error) {
        context.callbacks->error(formatPdfError(errorNo, detailNo));
    }
    context.failed = true;
}

// A failure of the file itself, with the system's reason.
void reportFile(ErrorContext &context, unsigned long errorNo, int systemError) {
    const bool first = !context.failed;
    report(context, errorNo, static_cast<unsigned long>(systemError));
    if (first && context.callbacks->fileError) {
        context.callbacks->fileError(systemError);
    }
}

// libharu's error callback. It reports the first error and marks the
// document as failed; every call below checks its result, so the document
// is abandoned at the first error without unwinding through C frames.
void PdfErrorHandler(HPDF_STATUS error_no, HPDF_STATUS detail_no, void *user_data) {
    report(*static_cast<ErrorContext *>(user_data), error_no, detail_no);
}

// The image dictionary's /Filter entry. libharu removes a /Filter it did
// not make itself, so the entry is written by the dictionary's write hook.
HPDF_STATUS writeFlateFilter(HPDF_Dict, HPDF_Stream stream) {
    return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

// The image's data, already deflated: PNG-filtered rows, which PDF readers
// undo with /Predictor 15.
struct ImageStream {
    int width = 0;
    int height = 0;
    const std::vector<unsigned char> *zlib = nullptr;
    const text::PlacedWords *words = nullptr;
};

// libharu deflates an image at zlib's default level over the raw pixels,
// which on a noisy scan takes over a second for 3000 x 2000, and it wants a
// copy of every pixel first. The image object is made from one pixel
// instead, given the real size, and its stream replaced by the deflated
// filtered rows. This reaches into libharu's object layer (its installed
// headers); where the image object does not look as expected the document
// fails rather than holding wrong data.
HPDF_Image loadImage(HPDF_Doc doc, const ImageStream &data) {
    const HPDF_BYTE pixel[3] = {255, 255, 255};
    HPDF_Image pdfImage = HPDF_LoadRawImageFromMem(doc, pixel, 1, 1, HPDF_CS_DEVICE_RGB, 8);
    if (pdfImage == nullptr || pdfImage->stream == nullptr || pdfImage->write_fn != nullptr ||
        pdfImage->filter != HPDF_STREAM_FILTER_FLATE_DECODE || pdfImage->filterParams != nullptr) {
        return nullptr;
    }
    HPDF_Dict parameters = HPDF_Dict_New(pdfImage->mmgr);
    if (parameters == nullptr) {
        return nullptr;
    }
    for (const PdfNumberEntry &entry : pdfImageDecodeParms(data.width)) {
        if (HPDF_Dict_AddNumber(parameters, entry.key, static_cast<HPDF_INT32>(entry.value)) !=
            HPDF_OK) {
            return nullptr;
        }
    }
    if (HPDF_Dict_AddNumber(pdfImage, "Width", static_cast<HPDF_INT32>(data.width)) != HPDF_OK ||
        HPDF_Dict_AddNumber(pdfImage, "Height", static_cast<HPDF_INT32>(data.height)) != HPDF_OK ||
        HPDF_Dict_Add(pdfImage, "DecodeParms", parameters) != HPDF_OK) {
        return nullptr;
    }
    HPDF_MemStream_FreeData(pdfImage->stream);
    if (HPDF_Stream_Write(pdfImage->stream, data.zlib->data(),
                          static_cast<HPDF_UINT>(data.zlib->size())) != HPDF_OK) {
        return nullptr;
    }
    pdfImage->filter = HPDF_STREAM_FILTER_NONE;
    pdfImage->write_fn = writeFlateFilter;
    return pdfImage;
}

bool addNames(HPDF_Dict dict, std::initializer_list<std::pair<const char *, const char *>> names) {
    for (const auto &[key, value] : names) {
        if (HPDF_Dict_AddName(dict, key, value) != HPDF_OK) {
            return false;
        }
    }
    return true;
}

bool addNumbers(HPDF_Dict dict, std::initializer_list<std::pair<const char *, int>> numbers) {
    for (const auto &[key, value] : numbers) {
        if (HPDF_Dict_AddNumber(dict, key, value) != HPDF_OK) {
            return false;
        }
    }
    return true;
}

// A new dictionary of its own object number.
HPDF_Dict indirectDict(HPDF_Doc doc) {
    HPDF_Dict dict = HPDF_Dict_New(doc->mmgr);
    return dict != nullptr && HPDF_Xref_Add(doc->xref, dict) == HPDF_OK ? dict : nullptr;
}

// The text layer's font (pdf_text_layer.h) built in libharu's object layer, which has no such
// font of its own; the same entries as the many-page writer's.
HPDF_Dict makeTextFont(HPDF_Doc doc) {
    HPDF_MMgr mmgr = doc->mmgr;
    HPDF_Dict font = indirectDict(doc);
    HPDF_Dict cidFont = indirectDict(doc);
    HPDF_Dict descriptor = indirectDict(doc);
    HPDF_Dict systemInfo = HPDF_Dict_New(mmgr);
    HPDF_Array descendants = HPDF_Array_New(mmgr);
    HPDF_Array box = HPDF_Array_New(mmgr);
    HPDF_Dict toUnicode = HPDF_DictStream_New(mmgr, doc->xref);
    if (font == nullptr || cidFont == nullptr || descriptor == nullptr || systemInfo == nullptr ||
        descendants == nullptr || box == nullptr || toUnicode == nullptr) {
        return nullptr;
    }
    const std::string &cmap = pdfTextToUnicodeCMap();
    toUnicode->filter = HPDF_STREAM_FILTER_FLATE_DECODE;
    for (const int edge : {0, 0, 1000, 1000}) {
        if (HPDF_Array_AddNumber(box, edge) != HPDF_OK) {
            return nullptr;
        }
    }
    const bool made =
        addNames(font, {{"Type", "Font"},
                        {"Subtype", "Type0"},
                        {"BaseFont", kPdfTextFontBaseName},
                        {"Encoding", "Identity-H"}}) &&
        HPDF_Array_Add(descendants, cidFont) == HPDF_OK &&
        HPDF_Dict_Add(font, "DescendantFonts", descendants) == HPDF_OK &&
        HPDF_Dict_Add(font, "ToUnicode", toUnicode) == HPDF_OK &&
        HPDF_Stream_Write(toUnicode->stream, reinterpret_cast<const HPDF_BYTE *>(cmap.data()),
                          static_cast<HPDF_UINT>(cmap.size())) == HPDF_OK &&
        HPDF_Dict_Add(systemInfo, "Registry", HPDF_String_New(mmgr, "Adobe", nullptr)) == HPDF_OK &&
        HPDF_Dict_Add(systemInfo, "Ordering", HPDF_String_New(mmgr, "Identity", nullptr)) ==
            HPDF_OK &&
        addNumbers(systemInfo, {{"Supplement", 0}}) &&
        addNames(cidFont, {{"Type", "Font"},
                           {"Subtype", "CIDFontType2"},
                           {"BaseFont", kPdfTextFontBaseName},
                           {"CIDToGIDMap", "Identity"}}) &&
        addNumbers(cidFont, {{"DW", 1000}}) &&
        HPDF_Dict_Add(cidFont, "CIDSystemInfo", systemInfo) == HPDF_OK &&
        HPDF_Dict_Add(cidFont, "FontDescriptor", descriptor) == HPDF_OK &&
        addNames(descriptor, {{"Type", "FontDescriptor"}, {"FontName", kPdfTextFontBaseName}}) &&
        addNumbers(descriptor, {{"Flags", 4},
                                {"ItalicAngle", 0},
                                {"Ascent", 1000},
                                {"Descent", -1},
                                {"CapHeight", 1000},
                                {"StemV", 80}}) &&
        HPDF_Dict_Add(descriptor, "FontBBox", box) == HPDF_OK;
    return made ? font : nullptr;
}

// Appends the invisible words to the page's content, with their font in its resources.
bool addTextLayer(HPDF_Doc doc, HPDF_Page page, const std::string &operators) {
    auto *attr = static_cast<HPDF_PageAttr>(page->attr);
    HPDF_Dict resources =
        static_cast<HPDF_Dict>(HPDF_Dict_GetItem(page, "Resources", HPDF_OCLASS_DICT));
    if (attr == nullptr || attr->stream == nullptr || resources == nullptr ||
        HPDF_Dict_GetItem(resources, "Font", HPDF_OCLASS_DICT) != nullptr) {
        return false;
    }
    HPDF_Dict font = makeTextFont(doc);
    HPDF_Dict fonts = HPDF_Dict_New(doc->mmgr);
    return font != nullptr && fonts != nullptr &&
           HPDF_Dict_Add(fonts, kPdfTextFontResource, font) == HPDF_OK &&
           HPDF_Dict_Add(resources, "Font", fonts) == HPDF_OK &&
           HPDF_Stream_WriteStr(attr->stream, ("\012" + operators).c_str()) == HPDF_OK;
}

struct DocDeleter {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using DocPtr = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocDeleter>;

// Builds the document in memory and copies it into `file`.
bool buildDocument(const ImageStream &data, ErrorContext &context, AtomicFileSink &file) {
    DocPtr doc(HPDF_New(PdfErrorHandler, &context));
    if (!doc) {
        return false;
    }
    if (HPDF_SetCompressionMode(doc.get(), HPDF_COMP_ALL) != HPDF_OK) {
        return false;
    }
    HPDF_Page page = HPDF_AddPage(doc.get());
    if (page == nullptr) {
        return false;
    }
    HPDF_Image pdfImage = loadImage(doc.get(), data);
    if (pdfImage == nullptr) {
        if (!context.failed) {
            report(context, HPDF_INVALID_IMAGE, 0);
        }
        return false;
    }
    if (HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_LANDSCAPE) != HPDF_OK) {
        return false;
    }
    const PdfPlacement at = pdfPlacement(data.width, data.height);
    if (HPDF_Page_DrawImage(page, pdfImage, static_cast<HPDF_REAL>(at.x),
                            static_cast<HPDF_REAL>(at.y), static_cast<HPDF_REAL>(at.width),
                            static_cast<HPDF_REAL>(at.height)) != HPDF_OK) {
        return false;
    }
    if (data.words != nullptr) {
        const std::string operators =
            pdfTextLayerOperators(*data.words, data.width, data.height, at);
        if (!operators.empty() && !addTextLayer(doc.get(), page, operators)) {
            if (!context.failed) {
                report(context, HPDF_INVALID_OBJECT, 0);
            }
            return false;
        }
    }
    if (HPDF_SaveToStream(doc.get()) != HPDF_OK || context.failed) {
        return false;
    }
    // Read exactly the stream's size so that the end of the stream is never
    // hit (libharu reports that as an error).
    HPDF_UINT32 left = HPDF_GetStreamSize(doc.get());
    std::vector<HPDF_BYTE> chunk(256 * 1024);
    while (left > 0) {
        HPDF_UINT32 size = left < chunk.size() ? left : static_cast<HPDF_UINT32>(chunk.size());
        if (HPDF_ReadFromStream(doc.get(), chunk.data(), &size) != HPDF_OK || size == 0 ||
            context.failed) {
            return false;
        }
        if (!file.write(chunk.data(), size)) {
            reportFile(context, HPDF_FILE_IO_ERROR, file.error());
            return false;
        }
        left -= size;
    }
    return true;
}

// The document through a temporary file renamed over the target on success.
int writeDocument(const std::filesystem::path &path, const ImageStream &data,
                  const PdfCallbacks &callbacks) {
    ErrorContext context{&callbacks, false};
    AtomicFileSink file(path);
    if (!file.ok()) {
        reportFile(context, HPDF_FILE_OPEN_ERROR, file.error());
        return kWriteFailed;
    }
    if (!buildDocument(data, context, file)) {
        return kWriteFailed;
    }
    if (!file.commit()) {
        reportFile(context, HPDF_FILE_IO_ERROR, file.error());
        return kWriteFailed;
    }
    return kWriteOk;
}

} // namespace

int WritePdfFile(const std::filesystem::path &path, const image::Raster &image,
                 const PdfCallbacks &callbacks, const text::PlacedWords &words) {
    if (image.empty()) {
        return kWriteFailed;
    }
    // The caller may cancel after any row.
    for (int y = 0; y < image.height(); ++y) {
        if (callbacks.progress && !callbacks.progress(y + 1, image.height())) {
            return kWriteOk;
        }
    }
    std::vector<unsigned char> deflated;
    if (!deflateFilteredRows(image, deflateBandsFor(image), deflated)) {
        return kWriteFailed;
    }
    return writeDocument(path, {image.width(), image.height(), &deflated, &words}, callbacks);
}

int WritePdfFileFromPng(const std::filesystem::path &path, const std::filesystem::path &png,
                        const PdfCallbacks &callbacks, const text::PlacedWords &words) {
    image::SimplePng simple;
    bool passThrough = false;
    {
        image::FileHandle file(platform::openRegularFile(png));
        if (file && image::readSimplePng(file.get(), simple) && simple.header.colourType == 2) {
            // Only a stream that inflates to exactly the rows, with valid
            // filter types, goes into the document unchanged.
            image::Raster::Bytes rows;
            passThrough = image::inflateSimplePng(simple, rows);
        }
    }
    if (!passThrough) {
        image::Raster image;
        if (image::readImageFile(png, image).status != image::ReadStatus::Ok) {
            return kWriteFailed;
        }
        return WritePdfFile(path, image, callbacks, words);
    }
    const int width = static_cast<int>(simple.header.width);
    const int height = static_cast<int>(simple.header.height);
    if (callbacks.progress && !callbacks.progress(height, height)) {
        return kWriteOk;
    }
    return writeDocument(path, {width, height, &simple.zlib, &words}, callbacks);
}

} // namespace r57::output
