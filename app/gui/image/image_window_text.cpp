// The image window: the words of the shown capture's screenshot, for the PDF's text layer.
#include "image_window.h"

#include "gui/image/image_window_detail.h"
#include "output/composition_words.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProgressDialog>

namespace r57::image {

void ImageWindow::showingText(std::shared_ptr<text::PendingText> text) {
    if (!m_model.loaded())
        return;
    m_text = std::move(text);
}

text::PlacedWords ImageWindow::pdfWords() {
    if (!m_text)
        return {};
    if (!m_text->ready()) {
        // The recognition runs on its own thread; the window stays responsive while the save
        // waits. Cancel writes the PDF without text rather than losing the save.
        QProgressDialog waiting(tr("Recognising the slide's text for the PDF…"),
                                tr("Save without text"), 0, 0, this);
        waiting.setWindowTitle(tr("Text recognition"));
        waiting.setWindowModality(Qt::WindowModal);
        waiting.setMinimumDuration(300);
        waiting.setValue(0);
        const bool ended = m_text->wait([&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return !waiting.wasCanceled();
        });
        if (!ended)
            return {};
    }
    const std::optional<text::ScreenshotText> words = m_text->text();
    if (!words) {
        const text::RecognitionResult result = m_text->result();
        // Said where the save says it saved, without a dialog in its way.
        if (!result.message.empty())
            m_recognitionNote = tr("The PDF has no text: %1").arg(text(result.message));
        return {};
    }
    return output::compositionWords(*words, m_model.composition());
}

} // namespace r57::image
