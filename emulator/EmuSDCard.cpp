// The SD card: files written block by block (a loader or a firmware image),
// and formatting. The card's content lives as long as the device object.

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuFirmware.h"
#include "EmuResultCodes.h"

#include <algorithm>

namespace {

constexpr int kMaxBlock = 128;

int LoadBlockOnSDCard(TEmuCall &call)
{
    const int type = call.Int(Prop::FileType);
    const int number = call.Int(Prop::BlockNumber);
    QByteArray block;
    if (call.Int(Prop::BinaryConversion) == 1) {
        const auto parsed = emu::FromHexText(call.Str(Prop::BlockData));
        if (!parsed)
            return emu::ResBadProperty;
        block = *parsed;
    } else {
        block = call.Str(Prop::BlockData).toLatin1();   // one character a byte
    }
    if ((type != 0 && type != 1) || number < 0 || block.size() > kMaxBlock)
        return emu::ResBadParameter;
    TEmuState &s = call.State();
    if (!s.firmware.sdCard)
        return emu::ResNoSdCard;
    QList<TEmuSdFile> &files = s.fwRun.sdFiles;
    auto it = std::find_if(files.begin(), files.end(), [type](const TEmuSdFile &f) { return f.type == type; });
    if (number == 0) {
        // Block 0 starts the file anew; a file cannot be closed before it has a byte.
        if (block.isEmpty())
            return emu::ResBadParameter;
        if (it != files.end())
            files.erase(it);
        files.append(TEmuSdFile{type, block, 1, false});
        return emu::ResOk;
    }
    if (it == files.end() || it->closed || number != it->nextBlock)
        return emu::ResBadParameter;
    // An empty block closes the file.
    if (block.isEmpty())
        it->closed = true;
    else
        it->data.append(block);
    ++it->nextBlock;
    return emu::ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::LoadBlockOnSDCard, 0, TEmuAccess::SysAdmin, LoadBlockOnSDCard},
};

} // namespace

namespace emu {

bool SdFormat(TEmuState &state)
{
    if (!state.firmware.sdCard)
        return false;
    state.fwRun.sdFiles.clear();
    return true;
}

} // namespace emu

int EmuSdFormatCommand(TEmuCall &call, const QByteArray &data)
{
    if (data.size() != 4)
        return emu::ResBadFrame;
    return emu::SdFormat(call.State()) ? emu::ResOk : emu::ResNoSdCard;
}

std::span<const TEmuMethodDef> EmuSDCardMethods() { return kMethods; }
