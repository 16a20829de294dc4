/*
 * Reads the vendor and product identifiers out of a USB hardware identifier string.
 */
#include "USBUtils.h"

namespace {

int HexAfter(const QString &text, const QString &marker)
{
    const int at = int(text.indexOf(marker, 0, Qt::CaseInsensitive));
    if (at < 0)
        return 0;
    // Example: in "USB\VID_1A2B&PID_003C" the four characters after "vid_" are "1A2B", which gives
    // 0x1A2B. Fewer than four characters left, or any non-hex character, gives 0.
    const QString digits = text.mid(at + marker.size(), 4);
    bool ok = false;
    const int value = digits.size() == 4 ? digits.toInt(&ok, 16) : 0;
    return ok ? value : 0;
}

} // namespace

TVidPid ParseVidPid(const QString &hardwareId)
{
    return {HexAfter(hardwareId, QStringLiteral("vid_")), HexAfter(hardwareId, QStringLiteral("pid_"))};
}
