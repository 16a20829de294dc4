#pragma once
// The version of the running program and the path of its executable.

#include <QString>
#include <QtGlobal>

struct TFileVersionInfo {
    quint16 MajorVersion = 0;
    quint16 MinorVersion = 0;
    quint16 Release = 0;
    quint16 Build = 0;
    friend bool operator==(const TFileVersionInfo &, const TFileVersionInfo &) = default;
};

// The version the program was built with.
TFileVersionInfo GetFileVersionInfo();
// "major.minor.build"; the release number is not shown.
QString VersionInfoToStr(const TFileVersionInfo &info);
QString GetFileVersionInfoStr();
QString GetModuleVersion();
// Full path of the running executable.
QString GetModFileName();
