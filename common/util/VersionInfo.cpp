/*
 * Builds the program's version from compile-time macros and finds the path of the running
 * executable.
 */
#include "VersionInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

// Set by the build from the project version; a part the version leaves out is 0.
#ifndef ZENTOR_VERSION_MAJOR
#define ZENTOR_VERSION_MAJOR
#endif
#ifndef ZENTOR_VERSION_MINOR
#define ZENTOR_VERSION_MINOR
#endif
#ifndef ZENTOR_VERSION_PATCH
#define ZENTOR_VERSION_PATCH
#endif
#ifndef ZENTOR_VERSION_TWEAK
#define ZENTOR_VERSION_TWEAK
#endif

TFileVersionInfo GetFileVersionInfo()
{
    // A macro the build leaves empty expands to "+ 0", so that part becomes 0; the patch part
    // fills Release and the tweak part fills Build.
    return TFileVersionInfo{quint16(ZENTOR_VERSION_MAJOR + 0), quint16(ZENTOR_VERSION_MINOR + 0),
                            quint16(ZENTOR_VERSION_PATCH + 0), quint16(ZENTOR_VERSION_TWEAK + 0)};
}

QString VersionInfoToStr(const TFileVersionInfo &info)
{
    // E.g. major 2, minor 1, patch 5, tweak 7 gives "2.1.7", because Build holds the tweak part.
    return QStringLiteral("%1.%2.%3").arg(info.MajorVersion).arg(info.MinorVersion).arg(info.Build);
}

QString GetFileVersionInfoStr() { return VersionInfoToStr(GetFileVersionInfo()); }
QString GetModuleVersion() { return GetFileVersionInfoStr(); }

QString GetModFileName()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without an application object, the /proc link is resolved instead; canonicalFilePath gives
    // empty text if that fails.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}
