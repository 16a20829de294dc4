#include "untSearchSettings.h"

#include "TCPDeviceSearch.h"
#include "untRegistry.h"

#include <exception>

namespace {

std::optional<int> ReadSetting(const QString &name)
{
    try {
        TRegistry registry;
        if (registry.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\QZ\\Pelvane\\Search")) && registry.ValueExists(name))
            return registry.ReadInteger(name);
    } catch (const std::exception &) {
        // an unreadable store or a value of another type: as if not set
    }
    return std::nullopt;
}

} // namespace

int AnnouncementPort()
{
    return ReadSetting(QStringLiteral("UDPPort")).value_or(DefaultAnnouncementPort);
}

std::optional<int> DefaultSysAdminPassword()
{
    return ReadSetting(QStringLiteral("SysAdminPassword"));
}
