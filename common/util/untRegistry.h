#pragma once
// The settings store that stands in for the current user's registry.
// Typed values (32-bit integer, string, binary) under keys and value names
// spelled as on Windows ("\SOFTWARE\QZ\Tests\Travon\A4\Param"). Key names are
// compared without regard to letter case, as the registry does. The store is a
// file in the per-user configuration folder (or the file named by the
// environment variable ZENTOR_SETTINGS_FILE), readable by the user alone and
// written atomically.

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class TRegDataType { None, Integer, String, Binary };

class TRegistry {
public:
    TRegistry();                       // the current user's store
    explicit TRegistry(const QString &fileName);  // an explicit store file
    ~TRegistry();                      // closes the key (writes what changed)
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    // The store file of this object.
    QString FileName() const;

    // Opens a key; with CanCreate false a missing key is not created and false is returned.
    // A key that does not start with a backslash is taken below the open
    // key. The whole file is read; an unreadable or corrupt file raises ERegistryException.
    bool OpenKey(const QString &key, bool canCreate);
    // Opens without creating; false when missing. No writes are allowed.
    bool OpenKeyReadOnly(const QString &key);
    // Writes the file when something was changed since the key was opened:
    // the file is read again and only the changes of this object are applied
    // to it. A file that cannot be read or written raises ERegistryException;
    // a corrupt file is never overwritten.
    void CloseKey();
    // The open key ("" when none), without the leading separator.
    QString CurrentPath() const;
    bool KeyExists(const QString &key) const;
    bool DeleteKey(const QString &key);

    bool ValueExists(const QString &name) const;
    TRegDataType GetDataType(const QString &name) const;
    QStringList GetValueNames() const;
    bool DeleteValue(const QString &name);

    // A missing value or a value of another type raises ERegistryException
    // with the text "Неверный тип данных для '<name>'".
    int ReadInteger(const QString &name) const;
    QString ReadString(const QString &name) const;
    QByteArray ReadBinaryData(const QString &name) const;
    bool ReadBool(const QString &name) const;   // an Integer, non-zero is true

    void WriteInteger(const QString &name, int value);
    void WriteString(const QString &name, const QString &value);
    void WriteBinaryData(const QString &name, const QByteArray &value);
    void WriteBool(const QString &name, bool value);

    // The path of the current user's store file.
    static QString DefaultFileName();

private:
    struct Impl;
    Impl *d;
};
