#pragma once
// What the desktop portal's answer to a screenshot request says: its
// response code and results dictionary, read into the local file that holds
// the picture. QtCore only, so it can be checked without a bus.
#include <QString>
#include <QVariantMap>

namespace r57::image {

enum class PortalStatus {
    Done,
    NoPortal,   // no bus, no portal, or the call failed
    Refused,    // the portal answered with a non-zero response
    TimedOut,   // no answer within the time allowed
    NoFile,     // the answer named no local file
    Unloadable, // the file could not be read as an image
};

struct PortalFile {
    PortalStatus status = PortalStatus::NoFile;
    QString path; // absolute; empty unless Done
};

// Response 0 with a "uri" naming a local file gives Done and that file's
// absolute path; any other response is Refused, and a missing, remote or
// unusable uri NoFile. Whether the file exists is left to the reader.
PortalFile portalReplyFile(uint response, const QVariantMap &results);

// Why a screenshot that ended in `status` failed, in words for a terminal,
// with `detail` (the bus's error, the portal's response, the file) in
// brackets when there is one. Empty for Done.
QString portalFailureText(PortalStatus status, const QString &detail);

// The detail of a non-zero response: 1 is the user's cancel.
QString portalRefusalDetail(uint response);

} // namespace r57::image
