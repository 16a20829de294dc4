/*
 * Writes timestamped, level-tagged lines to one process-wide file, which it opens on demand and
 * rolls over by size. Every public member of TLogFile takes FLock. Write opens the file when
 * needed, then appends and flushes each line. When the size limit is passed it calls Rollover,
 * which shifts the numbered copies and reopens a fresh file. TLogger only prefixes a component
 * name and forwards to GlobalLogger().
 */
#include "LogFile.h"

#include "CodePages.h"
#include "Errors.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

TLogFile::TLogFile() = default;

TLogFile::~TLogFile()
{
    CloseFile();
}

QString TLogFile::FileName() const
{
    QMutexLocker lock(&FLock);
    return FFileName;
}

void TLogFile::setFileName(const QString &fileName)
{
    QMutexLocker lock(&FLock);
    if (fileName != FFileName) {
        CloseFile();
        FFileName = fileName;
    }
}

bool TLogFile::Enabled() const
{
    QMutexLocker lock(&FLock);
    return FEnabled;
}

void TLogFile::setEnabled(bool enabled)
{
    QMutexLocker lock(&FLock);
    if (enabled != FEnabled) {
        CloseFile();
        FEnabled = enabled;
    }
}

int TLogFile::MaxFileSize() const
{
    QMutexLocker lock(&FLock);
    return FMaxFileSize;
}

void TLogFile::setMaxFileSize(int mebibytes)
{
    QMutexLocker lock(&FLock);
    FMaxFileSize = mebibytes;
}

int TLogFile::MaxFileCount() const
{
    QMutexLocker lock(&FLock);
    return FMaxFileCount;
}

void TLogFile::setMaxFileCount(int count)
{
    QMutexLocker lock(&FLock);
    FMaxFileCount = count;
}

void TLogFile::Trace(const QString &data) { Write("[TRACE] ", data); }
void TLogFile::Info(const QString &data) { Write("[ INFO] ", data); }
void TLogFile::Error(const QString &data) { Write("[ERROR] ", data); }
void TLogFile::Debug(const QString &data) { Write("[DEBUG] ", data); }

void TLogFile::Write(const char *tag, const QString &data)
{
    QMutexLocker lock(&FLock);
    if (!FEnabled || !OpenFile())
        return;
    // gettid is the kernel thread id, zero-padded to 8 digits; the tags are all seven characters
    // wide so messages line up.
    const QString line = QStringLiteral("[%1] [%2] ")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz")))
                             .arg(qlonglong(gettid()), 8, 10, QLatin1Char('0'))
                         + QLatin1String(tag) + data + QStringLiteral("\r\n");
    FHandle.write(StringToCp1251(line));
    FHandle.flush();
    // The limit is computed in 64 bits because, for example, 2048 MiB times 1048576 would overflow
    // int.
    if (FMaxFileSize > 0 && FHandle.size() > qint64(FMaxFileSize) * 1048576)
        Rollover();
}

bool TLogFile::OpenFile()
{
    if (FHandle.isOpen())
        return true;
    if (FFileName.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    FHandle.setFileName(FFileName);
    // ReadWrite creates a missing file; seeking to its end makes new lines follow those of earlier
    // runs.
    if (!FHandle.open(QIODevice::ReadWrite))
        return false;
    FHandle.seek(FHandle.size());
    return true;
}

void TLogFile::CloseFile()
{
    if (FHandle.isOpen())
        FHandle.close();
}

void TLogFile::Rollover()
{
    const int count = FMaxFileCount;
    if (count <= 0)
        return;
    // With a count of 3: FileName.3.log is deleted, .2.log becomes .3.log and .1.log becomes
    // .2.log. The closed current file then becomes .1.log, and OpenFile creates an empty file
    // under the original name.
    auto rolled = [this](int n) { return FFileName + QStringLiteral(".%1.log").arg(n); };
    // Both FileName.N and FileName.N.log at the limit are deleted.
    QFile::remove(FFileName + QStringLiteral(".%1").arg(count));
    QFile::remove(rolled(count));
    for (int n = count - 1; n >= 1; --n)
        if (QFile::exists(rolled(n)))
            QFile::rename(rolled(n), rolled(n + 1));
    // Closing drops the handle to the old file, so the reopen under FFileName starts a new file.
    CloseFile();
    QFile::rename(FFileName, rolled(1));
    OpenFile();
}

TLogFile &GlobalLogger()
{
    // A function-local static is constructed on its first call, with thread-safe initialization,
    // and destroyed at exit, which closes the file.
    static TLogFile logFile;
    return logFile;
}

TLogger::TLogger(QString name) : FName(std::move(name)) {}

void TLogger::Debug(const QString &message) const
{
    GlobalLogger().Debug(FName + QLatin1Char(' ') + message);
}

void TLogger::Info(const QString &message) const
{
    GlobalLogger().Info(FName + QLatin1Char(' ') + message);
}

void TLogger::Error(const QString &message, const std::exception *error) const
{
    QString text = FName + QLatin1Char(' ') + message;
    if (error) {
        // Errors derived from the project's Exception contribute Message(); other std::exceptions
        // contribute what(), read as UTF-8.
        const auto *own = dynamic_cast<const Exception *>(error);
        text += QStringLiteral(" (") + (own ? own->Message() : QString::fromUtf8(error->what()))
                + QLatin1Char(')');
    }
    GlobalLogger().Error(text);
}
