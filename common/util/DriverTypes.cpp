#include "DriverTypes.h"

#include <QDir>
#include <QStandardPaths>

// Creates the per-user data path below the generic data location on each call and returns it
// whether or not the creation succeeded.
QString GetUserDataPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir dir(base);
    dir.mkpath(QStringLiteral("VELMAR-K/Zentor"));
    return dir.filePath(QStringLiteral("VELMAR-K/Zentor"));
}
