/*
 * Keeps registry-style keys and typed values in one binary file, read whole into memory and keyed
 * by case-folded paths and names. Each edit is applied to the in-memory copy and also recorded as
 * a replayable change. When the key is closed, Save rereads the file under a process mutex and a
 * lock file, replays only this object's changes and writes the file atomically, so edits made
 * meanwhile elsewhere are kept unless these changes overwrite or delete them. Value reads and
 * writes need a key opened with OpenKey; CloseKey, also run by the destructor, saves.
 */
#include "untRegistry.h"

#include "Errors.h"
#include "LangUtils.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

#include <functional>
#include <vector>

namespace {

// File layout: the magic, the format number, then the keys, each with its
// path and values; every value with its name, type and data.
constexpr char Magic[] = {'Z', 'R', 'E', 'G'};
// A file with another number is reported corrupt by ReadStore, and since Save rereads first, such
// a file is never overwritten.
constexpr quint32 FormatVersion = 1;
constexpr auto StreamVersion = QDataStream::Qt_6_0;

// Only the member matching type carries data; the others stay at their defaults, which keeps the
// defaulted comparison meaningful.
struct TRegValue {
    QString name;
    TRegDataType type = TRegDataType::None;
    qint32 integer = 0;
    QString string;
    QByteArray binary;
    bool operator==(const TRegValue &) const = default;
};

struct TRegKey {
    QString path;                      // as first written
    QMap<QString, TRegValue> values;   // by folded name
    bool operator==(const TRegKey &) const = default;
};

using TRegData = QMap<QString, TRegKey>;  // by folded path
using TChange = std::function<void(TRegData &)>;

// Every map key below is folded; TRegKey::path and TRegValue::name keep the caller's spelling for
// writing and listing.
QString Fold(const QString &s) { return s.toCaseFolded(); }

// "\A\\B\" -> "A\B".
QString NormalizePath(const QString &key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join(QLatin1Char('\\'));
}

bool KeyExistsIn(const TRegData &data, const QString &path)
{
    // An empty path is the root and always exists. A key also counts as existing when only deeper
    // keys are stored: for "A\B", lowerBound finds the first map key not below "a\b\", such as
    // "a\b\c", and the prefix test confirms it.
    const QString folded = Fold(path);
    if (folded.isEmpty() || data.contains(folded))
        return true;
    const QString prefix = folded + QLatin1Char('\\');
    const auto it = data.lowerBound(prefix);
    return it != data.end() && it.key().startsWith(prefix);
}

void CreateKeyIn(TRegData &data, const QString &path)
{
    // An existing key keeps its first spelling; a second create with other letter case changes
    // nothing.
    const QString folded = Fold(path);
    if (!data.contains(folded))
        data.insert(folded, TRegKey{path, {}});
}

void DeleteKeyIn(TRegData &data, const QString &path)
{
    const QString folded = Fold(path);
    // The trailing separator stops "A\B" from removing the sibling "A\BC" while it still removes
    // "A\B\C".
    const QString prefix = folded + QLatin1Char('\\');
    for (auto it = data.begin(); it != data.end();) {
        if (it.key() == folded || it.key().startsWith(prefix))
            it = data.erase(it);
        else
            ++it;
    }
}

[[noreturn]] void RaiseFileError(const char *text, const QString &fileName, const QString &reason = {})
{
    // The message has %1 replaced by the file name with native separators, and any OS reason is
    // appended after a colon.
    QString message = GetRes(text).arg(QDir::toNativeSeparators(fileName));
    if (!reason.isEmpty())
        message += QStringLiteral(": ") + reason;
    throw ERegistryException(message);
}

TRegData ReadStore(const QString &fileName)
{
    TRegData data;
    QFile file(fileName);
    // A missing file yields an empty store; only a file that exists but cannot be read raises.
    if (!file.exists())
        return data;
    if (!file.open(QIODevice::ReadOnly))
        RaiseFileError("Не удается прочитать файл настроек \"%1\"", fileName, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        RaiseFileError("Не удается прочитать файл настроек \"%1\"", fileName, file.errorString());

    QDataStream in(bytes);
    in.setVersion(StreamVersion);
    char magic[sizeof Magic] = {};
    quint32 format = 0, keyCount = 0;
    // A short read or a wrong magic leaves ok false, which skips all keys and reports the file as
    // corrupt.
    bool ok = in.readRawData(magic, sizeof magic) == int(sizeof magic)
              && std::equal(std::begin(magic), std::end(magic), std::begin(Magic));
    if (ok) {
        in >> format >> keyCount;
        ok = in.status() == QDataStream::Ok && format == FormatVersion;
    }
    for (quint32 k = 0; ok && k < keyCount; ++k) {
        TRegKey key;
        quint32 valueCount = 0;
        in >> key.path >> valueCount;
        for (quint32 v = 0; in.status() == QDataStream::Ok && v < valueCount; ++v) {
            TRegValue value;
            quint8 type = 0;
            in >> value.name >> type;
            value.type = TRegDataType(type);
            switch (value.type) {
            case TRegDataType::Integer: in >> value.integer; break;
            case TRegDataType::String: in >> value.string; break;
            case TRegDataType::Binary: in >> value.binary; break;
            // An unknown type byte gives no length to skip by, so the stream is marked corrupt and
            // the loops stop.
            default: in.setStatus(QDataStream::ReadCorruptData); break;
            }
            key.values.insert(Fold(value.name), value);
        }
        ok = in.status() == QDataStream::Ok;
        if (ok)
            data.insert(Fold(key.path), key);
    }
    // Bytes left after the last key count as corruption too, so a partly understood file is never
    // loaded.
    if (!ok || !in.atEnd())
        RaiseFileError("Файл настроек \"%1\" поврежден", fileName);
    return data;
}

void WriteStore(const QString &fileName, const TRegData &data)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(StreamVersion);
        out.writeRawData(Magic, sizeof Magic);
        out << FormatVersion << quint32(data.size());
        for (const TRegKey &key : data) {
            out << key.path << quint32(key.values.size());
            for (const TRegValue &value : key.values) {
                out << value.name << quint8(value.type);
                switch (value.type) {
                case TRegDataType::Integer: out << value.integer; break;
                case TRegDataType::String: out << value.string; break;
                case TRegDataType::Binary: out << value.binary; break;
                case TRegDataType::None: break;
                }
            }
        }
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    // Readable by the user alone, before the file takes its name.
    const bool ok = file.open(QIODevice::WriteOnly)
                    && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                    && file.write(bytes) == bytes.size() && file.commit();
    // QSaveFile discards its temporary file when commit is not reached, so the old file stays
    // intact when this raises.
    if (!ok)
        RaiseFileError("Не удается записать файл настроек \"%1\"", fileName, file.errorString());
}

// Serialises the read-modify-write of store files within the process; the
// lock file does it between processes.
QMutex SaveLock;

} // namespace

// Holds the state behind TRegistry: data is the working copy that reads see, loadedData is its
// baseline for deciding whether Save must write, and changes are the edits to replay; Load and
// Save set loaded.
struct TRegistry::Impl {
    QString fileName;
    TRegData data;
    TRegData loadedData;    // the file's values as read, before our changes
    bool loaded = false;
    bool keyOpen = false;
    bool readOnly = false;
    QString currentPath;
    std::vector<TChange> changes;

    void Load()
    {
        // Replaces the working copy outright, dropping unsaved in-memory edits; OpenKey therefore
        // closes, and so saves, before it loads.
        data = ReadStore(fileName);
        loadedData = data;
        loaded = true;
    }

    void EnsureLoaded()
    {
        if (!loaded)
            Load();
    }

    QString Resolve(const QString &key) const
    {
        // A relative key is joined to the open key; with no key open, or with a leading backslash,
        // it is taken from the root. Example: with "Soft\A" open, "B" gives "Soft\A\B".
        if (!key.startsWith(QLatin1Char('\\')) && keyOpen && !currentPath.isEmpty())
            return NormalizePath(currentPath + QLatin1Char('\\') + key);
        return NormalizePath(key);
    }

    void Change(TChange change)
    {
        // The change is applied now so that reads see it, and kept so that Save can apply it again
        // to a freshly read file.
        change(data);
        changes.push_back(std::move(change));
    }

    const TRegValue *Find(const QString &name) const
    {
        if (!keyOpen)
            return nullptr;
        const auto key = data.constFind(Fold(currentPath));
        if (key == data.cend())
            return nullptr;
        const auto value = key->values.constFind(Fold(name));
        return value == key->values.cend() ? nullptr : &*value;
    }

    const TRegValue &Read(const QString &name, TRegDataType type) const
    {
        const TRegValue *value = Find(name);
        if (!value || value->type != type)
            throw ERegistryException(GetRes("Неверный тип данных для '%1'").arg(name));
        return *value;
    }

    void Write(const QString &name, TRegValue value)
    {
        if (!keyOpen || readOnly)
            throw ERegistryException(GetRes("Не удалось записать данные для '%1'").arg(name));
        value.name = name;
        // The lambda holds copies of the path and the value, so replaying it at save time uses
        // them as they were at this call, whichever key is open then.
        Change([path = currentPath, value](TRegData &d) {
            CreateKeyIn(d, path);
            // An existing value keeps the spelling of its name.
            TRegValue &slot = d[Fold(path)].values[Fold(value.name)];
            // Example: writing "PARAM" over a stored "Param" keeps "Param" as the listed name.
            const QString name = slot.name.isEmpty() ? value.name : slot.name;
            slot = value;
            slot.name = name;
        });
    }

    void Save()
    {
        // Changes that leave the values as they were read need no write and
        // no lock (a window saves all its values when it closes).
        if (data == loadedData && QFileInfo::exists(fileName)) {
            QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return;
        }
        // The process mutex comes first and the lock file second, so objects in one process and
        // separate processes each wait their turn for the read-replay-write.
        QMutexLocker processLock(&SaveLock);
        QDir().mkpath(QFileInfo(fileName).absolutePath());
        QLockFile fileLock(fileName + QStringLiteral(".lock"));
        if (!fileLock.lock())
            RaiseFileError("Не удается записать файл настроек \"%1\"", fileName);
        // The file is read again under the lock so that changes other writers made since Load are
        // merged rather than overwritten.
        TRegData fresh = ReadStore(fileName);
        const TRegData before = fresh;
        for (const TChange &change : changes)
            change(fresh);
        // Writing the values the file holds already would only cost the disk
        // two flushes (a window saves all its values when it closes).
        if (fresh != before || !QFileInfo::exists(fileName))
            WriteStore(fileName, fresh);
        else
            QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        data = std::move(fresh);
        loadedData = data;
        loaded = true;
    }
};

TRegistry::TRegistry() : TRegistry(DefaultFileName()) {}

TRegistry::TRegistry(const QString &fileName) : d(new Impl)
{
    d->fileName = fileName;
}

TRegistry::~TRegistry()
{
    // Errors from saving cannot leave a destructor, so they are logged, and the unsaved changes
    // are lost.
    try {
        CloseKey();
    } catch (...) {
        qWarning("%s", qUtf8Printable(ExceptionMessage(std::current_exception()).value_or(QString())));
    }
    delete d;
}

QString TRegistry::FileName() const { return d->fileName; }

QString TRegistry::DefaultFileName()
{
    const QString fromEnv = qEnvironmentVariable("ZENTOR_SETTINGS_FILE");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/VELMAR-K/registry.dat");
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    // The key is resolved before CloseKey clears currentPath, so a relative key still joins the
    // key that was open.
    const QString path = d->Resolve(key);
    CloseKey();
    // The whole file is reread even when already loaded, so each open starts from the file's
    // current content.
    d->Load();
    if (!KeyExistsIn(d->data, path)) {
        if (!canCreate)
            return false;
        // Recorded as a change so that the new empty key reaches the file at CloseKey even if no
        // value is written.
        d->Change([path](TRegData &data) { CreateKeyIn(data, path); });
    }
    d->currentPath = path;
    d->keyOpen = true;
    d->readOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    if (!OpenKey(key, false))
        return false;
    d->readOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    d->keyOpen = false;
    d->readOnly = false;
    d->currentPath.clear();
    // With no recorded changes, nothing is written: not even the folder or the lock file.
    if (d->changes.empty())
        return;
    // The changes are dropped also when the save fails, so that the error is
    // reported once.
    try {
        d->Save();
    } catch (...) {
        d->changes.clear();
        throw;
    }
    d->changes.clear();
}

QString TRegistry::CurrentPath() const { return d->keyOpen ? d->currentPath : QString(); }

bool TRegistry::KeyExists(const QString &key) const
{
    d->EnsureLoaded();
    return KeyExistsIn(d->data, d->Resolve(key));
}

bool TRegistry::DeleteKey(const QString &key)
{
    if (d->readOnly)
        return false;
    d->EnsureLoaded();
    const QString path = d->Resolve(key);
    // An empty path, such as "\", would name the root and is refused, so the whole store cannot be
    // deleted here.
    if (path.isEmpty() || !KeyExistsIn(d->data, path))
        return false;
    // Subkeys go as well; deleting the open key leaves it open with no values, and a later write
    // recreates it.
    d->Change([path](TRegData &data) { DeleteKeyIn(data, path); });
    return true;
}

bool TRegistry::ValueExists(const QString &name) const { return d->Find(name) != nullptr; }

TRegDataType TRegistry::GetDataType(const QString &name) const
{
    const TRegValue *value = d->Find(name);
    return value ? value->type : TRegDataType::None;
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names;
    if (!d->keyOpen)
        return names;
    const auto key = d->data.constFind(Fold(d->currentPath));
    if (key != d->data.cend())
        for (const TRegValue &value : key->values)
            names << value.name;
    return names;
}

bool TRegistry::DeleteValue(const QString &name)
{
    if (d->readOnly || !d->Find(name))
        return false;
    // The name is folded now and the path at replay, matching how the maps are keyed.
    d->Change([path = d->currentPath, folded = Fold(name)](TRegData &data) {
        const auto key = data.find(Fold(path));
        if (key != data.end())
            key->values.remove(folded);
    });
    return true;
}

int TRegistry::ReadInteger(const QString &name) const
{
    return d->Read(name, TRegDataType::Integer).integer;
}

QString TRegistry::ReadString(const QString &name) const
{
    return d->Read(name, TRegDataType::String).string;
}

QByteArray TRegistry::ReadBinaryData(const QString &name) const
{
    return d->Read(name, TRegDataType::Binary).binary;
}

bool TRegistry::ReadBool(const QString &name) const { return ReadInteger(name) != 0; }

void TRegistry::WriteInteger(const QString &name, int value)
{
    TRegValue v;
    v.type = TRegDataType::Integer;
    v.integer = value;
    d->Write(name, v);
}

void TRegistry::WriteString(const QString &name, const QString &value)
{
    TRegValue v;
    v.type = TRegDataType::String;
    v.string = value;
    d->Write(name, v);
}

void TRegistry::WriteBinaryData(const QString &name, const QByteArray &value)
{
    TRegValue v;
    v.type = TRegDataType::Binary;
    v.binary = value;
    d->Write(name, v);
}

// Stored as Integer 1 or 0, so ReadInteger reads it too.
void TRegistry::WriteBool(const QString &name, bool value) { WriteInteger(name, value ? 1 : 0); }
