/*
 * Creates the image window at 800 x 600 and rebuilds its monitor table on request.
 */
#include "frmimg.h"

#include "image/ui/enumeratemonitors.h"

namespace r57::image {

TfrmImg::TfrmImg() {
    resize(800, 600);
}

int TfrmImg::EnumerateMonitors() {
    return image::EnumerateMonitors(m_monitorTable);
}

} // namespace r57::image
