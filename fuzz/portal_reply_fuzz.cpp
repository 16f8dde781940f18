// The desktop portal's answer to a screenshot request and the crop of one
// monitor out of its picture. Input: the response code, a results
// dictionary (keys and typed values, "uri" among them), the monitors as the
// system lists them, the monitor wanted and the picture's size. Properties:
// only response 0 can give a file; a file is an absolute local path without
// NUL; the crop is a non-empty part of
// the picture, and at the desktop's own size exactly the monitor.
#include "fuzz_check.h"
#include "gui/screen/monitor_crop.h"
#include "gui/screen/portal_reply.h"

#include <QByteArray>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace r57::image;

namespace {

class Reader {
public:
    Reader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    int byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int word() { return byte() | byte() << 8; }
    std::uint32_t dword() {
        return static_cast<std::uint32_t>(word()) | std::uint32_t(word()) << 16;
    }
    // A length byte, then that many bytes.
    QByteArray bytes() {
        const int length = std::min<std::size_t>(byte(), m_size - m_at);
        QByteArray out(reinterpret_cast<const char *>(m_data + m_at), length);
        m_at += static_cast<std::size_t>(length);
        return out;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

QString keyFrom(Reader &in) {
    switch (in.byte() % 4) {
    case 0:
    case 1:
        return QStringLiteral("uri");
    case 2:
        return QStringLiteral("URI");
    default:
        return QString::fromUtf8(in.bytes());
    }
}

QVariant valueFrom(Reader &in, int depth) {
    switch (in.byte() % 8) {
    case 0:
    case 1: // most often a URI text
        return QString::fromUtf8(QByteArray("file://") + in.bytes());
    case 2:
        return QString::fromUtf8(in.bytes());
    case 3:
        return QString::fromLatin1(in.bytes());
    case 4:
        return in.bytes();
    case 5:
        return static_cast<int>(in.dword());
    case 6:
        return QStringList{QString::fromUtf8(in.bytes()), QString::fromUtf8(in.bytes())};
    default: {
        QVariantMap nested;
        if (depth < 2) {
            nested.insert(keyFrom(in), valueFrom(in, depth + 1));
        }
        return nested;
    }
    }
}

void checkReply(Reader &in) {
    const int code = in.byte();
    const uint response = code < 200 ? code % 3 : in.dword();
    QVariantMap results;
    for (int n = in.byte() % 5; n > 0; --n) {
        const QString key = keyFrom(in);
        results.insert(key, valueFrom(in, 0));
    }
    const PortalFile file = portalReplyFile(response, results);
    if (response != 0) {
        FUZZ_CHECK(file.status == PortalStatus::Refused && file.path.isEmpty());
        return;
    }
    FUZZ_CHECK(file.status == PortalStatus::Done || file.status == PortalStatus::NoFile);
    if (file.status != PortalStatus::Done) {
        FUZZ_CHECK(file.path.isEmpty());
        return;
    }
    FUZZ_CHECK(results.contains(QStringLiteral("uri")));
    FUZZ_CHECK(file.path.startsWith(QLatin1Char('/')));
    FUZZ_CHECK(!file.path.contains(QChar(u'\0')));
}

void checkCrop(Reader &in) {
    // Screens as the system gives them: within a few million pixels.
    std::vector<ScreenArea> screens(static_cast<std::size_t>(in.byte() % 13));
    for (ScreenArea &s : screens) {
        s.left = static_cast<std::int16_t>(in.word()) * (1 + in.byte() % 64);
        s.top = static_cast<std::int16_t>(in.word()) * (1 + in.byte() % 64);
        s.width = in.word() % 20000;
        s.height = in.word() % 20000;
    }
    MonitorTable table;
    fillMonitorTable(table, screens);
    const int index = in.byte() % 14 - 2;
    const std::optional<PixelRect> desktop = desktopArea(table);
    // The picture: the desktop's own size, or any size the portal chose.
    const bool ownSize = (in.byte() & 1) && desktop && desktop->width > 0 && desktop->height > 0;
    const int width = ownSize ? desktop->width : static_cast<int>(in.dword() % 70000) - 2;
    const int height = ownSize ? desktop->height : static_cast<int>(in.dword() % 70000) - 2;

    const std::optional<PixelRect> crop = monitorCropRect(table, index, width, height);
    if (!crop) {
        return;
    }
    FUZZ_CHECK(index >= 0 && index < static_cast<int>(std::min<std::size_t>(screens.size(), 10)));
    FUZZ_CHECK(crop->width > 0 && crop->height > 0);
    FUZZ_CHECK(crop->left >= 0 && crop->top >= 0);
    FUZZ_CHECK(crop->left + crop->width <= width && crop->top + crop->height <= height);
    if (ownSize) {
        const ScreenArea &s = screens[static_cast<std::size_t>(index)];
        FUZZ_CHECK(crop->left == s.left - desktop->left && crop->top == s.top - desktop->top);
        FUZZ_CHECK(crop->width == s.width && crop->height == s.height);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Reader in(data, size);
    if (in.byte() & 1) {
        checkReply(in);
    } else {
        checkCrop(in);
    }
    return 0;
}
