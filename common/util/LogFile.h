#pragma once
// The process-wide text log. It starts disabled and without a file name, so
// nothing is written until both are set. Lines are code page 1251 text:
// "[dd.mm.yyyy hh:mm:ss.zzz] [thread id] [LEVEL] message" CR LF.

#include <QFile>
#include <QRecursiveMutex>
#include <QString>

#include <exception>

class TLogFile {
public:
    TLogFile();
    ~TLogFile();
    TLogFile(const TLogFile &) = delete;
    TLogFile &operator=(const TLogFile &) = delete;

    // Changing the name or the switch closes the open file; the next line
    // opens it again.
    QString FileName() const;
    void setFileName(const QString &fileName);
    bool Enabled() const;
    void setEnabled(bool enabled);
    // Size limit in mebibytes; 0 or less is no limit.
    int MaxFileSize() const;
    void setMaxFileSize(int mebibytes);
    // Rolled-over files kept (FileName.1.log, FileName.2.log, ...); 0 or less
    // keeps none and the file grows.
    int MaxFileCount() const;
    void setMaxFileCount(int count);

    void Trace(const QString &data);
    void Info(const QString &data);
    void Error(const QString &data);
    void Debug(const QString &data);

private:
    void Write(const char *tag, const QString &data);
    bool OpenFile();
    void CloseFile();
    void Rollover();

    QFile FHandle;
    QString FFileName;
    bool FEnabled = false;
    int FMaxFileSize = 0;
    int FMaxFileCount = 0;
    mutable QRecursiveMutex FLock;
};

// The one log of the process, created on first use and freed at exit.
TLogFile &GlobalLogger();

// Writes to the global log with the component's name in front of each message.
class TLogger {
public:
    explicit TLogger(QString name);
    void Debug(const QString &message) const;
    void Info(const QString &message) const;
    // Adds " (<error message>)" when an error is given.
    void Error(const QString &message, const std::exception *error = nullptr) const;

private:
    QString FName;
};
