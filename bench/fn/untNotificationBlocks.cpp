/*
 * Reads one notification block by block, joining the bytes until the announced size is reached, an
 * empty block arrives or the device reports no more data.
 */
#include "untNotificationBlocks.h"

#include "BinUtils.h"
#include "untDriver.h"

namespace {

// Result of a block read when no data are left.
constexpr int kNoMoreData = 8;

} // namespace

TNotificationBlocks ReadNotificationBlocks(TDriver &d)
{
    TNotificationBlocks read;
    for (;;) {
        const int code = d.FNReadNotificationBlock();
        if (code == kNoMoreData) {
            read.noMoreData = true;
            break;
        }
        TDriver::Check(code);
        // Only the first block must start at offset 0; later blocks are not checked for their
        // offset.
        if (read.data.isEmpty() && d.DataOffset() != 0)
            break;
        const int expected = d.NotificationSize();
        read.number = d.NotificationNumber();
        const QByteArray block = StringToBytes(d.DataBlock());
        if (block.isEmpty())
            break;
        read.data += block;
        if (read.data.size() >= expected)
            break;
    }
    return read;
}
