// The settings store that stands in for the registry.

#include "Errors.h"
#include "untRegistry.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <sys/stat.h>

// The declaration lets TRegDataType be used as a QTest data column.
Q_DECLARE_METATYPE(TRegDataType)

namespace {

// The key path starts with a backslash and so is taken from the root. CurrentPath reports it
// without that backslash.
const QString Key = QStringLiteral("\\SOFTWARE\\QZ\\Tests\\Travon\\A4\\Param");

// A file that cannot be opened yields an empty array, so a missing file compares equal to an empty
// one.
QByteArray FileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY in a void helper only returns from the helper, but the test is still marked failed.
void WriteBytes(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Each byte value 0 to 255 appears once, including the zero byte, to prove binary data survives
// unchanged.
QByteArray AllBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// Reads the value with the reader of the given type; the text of the error, if any.
QString ReadAs(const TRegistry &reg, TRegDataType type, const QString &name)
{
    // Only the exception matters here; the value read is thrown away. TRegDataType::None selects
    // ReadBool, because a bool has no stored type of its own (see GetDataType of "Flag").
    try {
        switch (type) {
        case TRegDataType::Integer: reg.ReadInteger(name); break;
        case TRegDataType::String: reg.ReadString(name); break;
        case TRegDataType::Binary: reg.ReadBinaryData(name); break;
        case TRegDataType::None: reg.ReadBool(name); break;
        }
    } catch (const ERegistryException &e) {
        return e.Message();
    }
    return {};
}

// The text of the error that opening the key raises; empty when it opens.
QString OpenKeyError(TRegistry &reg)
{
    try {
        // The key is created if absent, so any failure here comes from loading the file and not
        // from a missing key.
        reg.OpenKey(Key, true);
    } catch (const ERegistryException &e) {
        return e.Message();
    }
    return {};
}

} // namespace

class TstRegistry : public QObject {
    Q_OBJECT

private slots:
    void init();
    void roundTrip();
    void namesIgnoreCase();
    void wrongTypeOrMissing_data();
    void wrongTypeOrMissing();
    void openingAndWriting();
    void keysAndValues();
    void fileMode();
    void corruptFile_data();
    void corruptFile();
    void unreadableFile();
    void twoWritersKeepEachOther();
    void unchangedValuesAreNotRewritten();
    void defaultFileName();

private:
    // init() replaces the directory before every test function. The previous one is destroyed and,
    // by QTemporaryDir's default, removed, so each test starts without a file.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FFile;
};

void TstRegistry::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    // The "conf" subfolder does not exist yet. roundTrip finds the file there after the save, so
    // saving creates the folder.
    FFile = FDir->filePath(QStringLiteral("conf/registry.dat"));
}

void TstRegistry::roundTrip()
{
    {
        // The registry lives only in this block; its destruction closes the key and saves.
        TRegistry reg(FFile);
        QVERIFY(reg.OpenKey(Key, true));
        // The two extremes of int must come back exactly.
        reg.WriteInteger(QStringLiteral("Min"), INT_MIN);
        reg.WriteInteger(QStringLiteral("Max"), INT_MAX);
        reg.WriteString(QStringLiteral("Text"), QStringLiteral("Привет, мир"));
        // An empty string and an empty byte array are still stored as values of their own type, as
        // the GetDataType checks below show.
        reg.WriteString(QStringLiteral("Empty"), QString());
        reg.WriteBinaryData(QStringLiteral("Bytes"), AllBytes());
        reg.WriteBinaryData(QStringLiteral("NoBytes"), QByteArray());
        reg.WriteBool(QStringLiteral("Flag"), true);
        reg.WriteBool(QStringLiteral("Off"), false);
        QVERIFY(!QFileInfo::exists(FFile));  // written when the key closes
    }
    QVERIFY(QFileInfo::exists(FFile));
    TRegistry reg(FFile);
    QVERIFY(reg.OpenKeyReadOnly(Key));
    QCOMPARE(reg.ReadInteger(QStringLiteral("Min")), INT_MIN);
    QCOMPARE(reg.ReadInteger(QStringLiteral("Max")), INT_MAX);
    QCOMPARE(reg.ReadString(QStringLiteral("Text")), QStringLiteral("Привет, мир"));
    QCOMPARE(reg.ReadString(QStringLiteral("Empty")), QString());
    QCOMPARE(reg.ReadBinaryData(QStringLiteral("Bytes")), AllBytes());
    QCOMPARE(reg.ReadBinaryData(QStringLiteral("NoBytes")), QByteArray());
    QCOMPARE(reg.ReadBool(QStringLiteral("Flag")), true);
    QCOMPARE(reg.ReadBool(QStringLiteral("Off")), false);
    // Bools are stored as integers.
    QCOMPARE(reg.GetDataType(QStringLiteral("Flag")), TRegDataType::Integer);
    QCOMPARE(reg.GetDataType(QStringLiteral("Empty")), TRegDataType::String);
    QCOMPARE(reg.GetDataType(QStringLiteral("NoBytes")), TRegDataType::Binary);
    // A value that is absent reports None, not an error.
    QCOMPARE(reg.GetDataType(QStringLiteral("Nothing")), TRegDataType::None);
}

void TstRegistry::namesIgnoreCase()
{
    {
        TRegistry reg(FFile);
        QVERIFY(reg.OpenKey(Key, true));
        reg.WriteString(QStringLiteral("edtPassword"), QStringLiteral("1"));
        reg.WriteString(QStringLiteral("EDTPASSWORD"), QStringLiteral("2"));  // the same value
        reg.WriteInteger(QStringLiteral("Ёлка"), 3);
    }
    TRegistry reg(FFile);
    // Key paths are matched without regard to case, like value names.
    QVERIFY(reg.OpenKey(QStringLiteral("\\software\\qz\\TESTS\\travon\\a4\\param"), false));
    QCOMPARE(reg.ReadString(QStringLiteral("EdtPassword")), QStringLiteral("2"));
    QCOMPARE(reg.ReadInteger(QStringLiteral("ёлка")), 3);
    // The listed name keeps the spelling of its first write, "edtPassword" and not "EDTPASSWORD".
    // The case folding also covers Cyrillic, since "ёлка" found "Ёлка".
    QCOMPARE(reg.GetValueNames(), QStringList({QStringLiteral("edtPassword"), QStringLiteral("Ёлка")}));
}

void TstRegistry::wrongTypeOrMissing_data()
{
    QTest::addColumn<TRegDataType>("written");
    QTest::addColumn<TRegDataType>("readAs");  // None: ReadBool
    // This yields every mismatched pair except an integer read with ReadBool, which is valid. That
    // gives 3 × 4 − 3 − 1 = 8 rows, plus the 4 rows for a missing value.
    const TRegDataType types[] = {TRegDataType::Integer, TRegDataType::String, TRegDataType::Binary};
    for (TRegDataType written : types)
        for (TRegDataType readAs : {TRegDataType::Integer, TRegDataType::String, TRegDataType::Binary,
                                    TRegDataType::None})
            if (written != readAs && !(written == TRegDataType::Integer && readAs == TRegDataType::None))
                QTest::addRow("written %d, read %d", int(written), int(readAs)) << written << readAs;
    QTest::newRow("missing, read integer") << TRegDataType::None << TRegDataType::Integer;
    QTest::newRow("missing, read string") << TRegDataType::None << TRegDataType::String;
    QTest::newRow("missing, read binary") << TRegDataType::None << TRegDataType::Binary;
    QTest::newRow("missing, read bool") << TRegDataType::None << TRegDataType::None;
}

void TstRegistry::wrongTypeOrMissing()
{
    QFETCH(TRegDataType, written);
    QFETCH(TRegDataType, readAs);
    TRegistry reg(FFile);
    QVERIFY(reg.OpenKey(Key, true));
    const QString name = QStringLiteral("Value");
    switch (written) {
    case TRegDataType::Integer: reg.WriteInteger(name, 1); break;
    case TRegDataType::String: reg.WriteString(name, QStringLiteral("1")); break;
    case TRegDataType::Binary: reg.WriteBinaryData(name, QByteArray("\x01")); break;
    case TRegDataType::None: break;
    }
    // A wrong type and a missing value raise the same error, with the value name quoted in it.
    QCOMPARE(ReadAs(reg, readAs, name), QStringLiteral("Неверный тип данных для 'Value'"));
}

void TstRegistry::openingAndWriting()
{
    TRegistry reg(FFile);
    // Nothing open: no values, writes refused.
    QCOMPARE(ReadAs(reg, TRegDataType::Integer, QStringLiteral("X")), QStringLiteral("Неверный тип данных для 'X'"));
    // A write with no key open throws, rather than being ignored.
    QVERIFY_THROWS_EXCEPTION(ERegistryException, reg.WriteInteger(QStringLiteral("X"), 1));

    // Without the create flag, a key that does not exist is not opened. No file exists yet at this
    // point.
    QVERIFY(!reg.OpenKey(Key, false));
    QVERIFY(!reg.OpenKeyReadOnly(Key));
    QVERIFY(!reg.KeyExists(Key));
    QVERIFY(reg.OpenKey(Key, true));
    // CurrentPath drops the leading backslash.
    QCOMPARE(reg.CurrentPath(), QStringLiteral("SOFTWARE\\QZ\\Tests\\Travon\\A4\\Param"));
    reg.CloseKey();
    QVERIFY(QFileInfo::exists(FFile));  // an empty key is kept too
    QVERIFY(reg.KeyExists(Key));
    // Parents of a stored key exist, matched without regard to case.
    QVERIFY(reg.KeyExists(QStringLiteral("\\Software\\QZ")));  // a parent
    // "Q" is only a prefix of "QZ". Paths match whole components, not text prefixes.
    QVERIFY(!reg.KeyExists(QStringLiteral("\\Software\\Q")));

    // A read-only key refuses writes and deletions.
    reg.OpenKey(Key, true);
    reg.WriteInteger(QStringLiteral("X"), 1);
    reg.CloseKey();
    QVERIFY(reg.OpenKeyReadOnly(Key));
    QVERIFY_THROWS_EXCEPTION(ERegistryException, reg.WriteString(QStringLiteral("Y"), QStringLiteral("y")));
    // On a read-only key a write throws, but a deletion only returns false.
    QVERIFY(!reg.DeleteValue(QStringLiteral("X")));
    QVERIFY(!reg.DeleteKey(Key));
    QCOMPARE(reg.ReadInteger(QStringLiteral("X")), 1);

    // A relative key is taken below the open one.
    QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\QZ"), false));
    // A path without a leading backslash is appended to the open key's path.
    QVERIFY(reg.OpenKey(QStringLiteral("Tests\\Travon"), false));
    QCOMPARE(reg.CurrentPath(), QStringLiteral("SOFTWARE\\QZ\\Tests\\Travon"));
}

void TstRegistry::keysAndValues()
{
    {
        TRegistry reg(FFile);
        QVERIFY(reg.OpenKey(QStringLiteral("\\A\\B"), true));
        reg.WriteInteger(QStringLiteral("One"), 1);
        reg.WriteInteger(QStringLiteral("Two"), 2);
        // Opening another key in the same registry keeps the values written under the previous
        // one; they are all read back after the save.
        QVERIFY(reg.OpenKey(QStringLiteral("\\A\\B\\C"), true));
        reg.WriteInteger(QStringLiteral("Three"), 3);
        // "\AB" starts with the same letter as "\A" but is a separate key. The later deletion of
        // "\a" must leave it alone.
        QVERIFY(reg.OpenKey(QStringLiteral("\\AB"), true));
        reg.WriteInteger(QStringLiteral("Four"), 4);
    }
    {
        TRegistry reg(FFile);
        QVERIFY(reg.OpenKey(QStringLiteral("\\A\\B"), false));
        // Value names match without regard to case. A second delete of the same value returns
        // false.
        QVERIFY(reg.DeleteValue(QStringLiteral("one")));
        QVERIFY(!reg.DeleteValue(QStringLiteral("one")));
        QVERIFY(!reg.ValueExists(QStringLiteral("One")));
        QVERIFY(reg.ValueExists(QStringLiteral("Two")));
        // "\a" is deleted with its whole subtree while "\A\B" below it is the open key. A repeated
        // delete returns false.
        QVERIFY(reg.DeleteKey(QStringLiteral("\\a")));
        QVERIFY(!reg.DeleteKey(QStringLiteral("\\a")));
    }
    TRegistry reg(FFile);
    QVERIFY(!reg.KeyExists(QStringLiteral("\\A\\B\\C")));
    QVERIFY(!reg.KeyExists(QStringLiteral("\\A")));
    QVERIFY(reg.OpenKey(QStringLiteral("\\AB"), false));
    QCOMPARE(reg.ReadInteger(QStringLiteral("Four")), 4);
}

void TstRegistry::fileMode()
{
    // The folder is created first so that the second pass can set permissions on a file that
    // already exists.
    QVERIFY(QDir().mkpath(QFileInfo(FFile).absolutePath()));
    // The first pass creates the file; the second starts from a file that exists with mode 0644.
    // Both passes must leave mode 0600.
    for (bool existed : {false, true}) {
        if (existed) {
            // These flags give owner read and write, with read for group and others, that is 0644.
            QVERIFY(QFile::setPermissions(FFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                     | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }
        TRegistry reg(FFile);
        QVERIFY(reg.OpenKey(Key, true));
        reg.WriteString(QStringLiteral("Secret"), QStringLiteral("x"));
        reg.CloseKey();
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(FFile).constData(), &st), 0);
        // The mask 07777 drops the file type bits and keeps the permission, setuid, setgid and
        // sticky bits.
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
    }
}

void TstRegistry::corruptFile_data()
{
    QByteArray valid;
    {
        // A valid file is written through TRegistry itself, so each damaged row starts from real
        // bytes.
        TRegistry reg(FFile);
        reg.OpenKey(Key, true);
        reg.WriteString(QStringLiteral("Name"), QStringLiteral("value"));
        reg.WriteBinaryData(QStringLiteral("Data"), QByteArray(100, 'x'));
    }
    valid = FileBytes(FFile);
    // Only the captured bytes are kept. Each row writes its own file.
    QFile::remove(FFile);

    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("[Param]\nName=value\n");
    // This drops the last 10 bytes of the valid file.
    QTest::newRow("truncated") << valid.left(valid.size() - 10);
    // This appends a single zero byte.
    QTest::newRow("trailing bytes") << valid + QByteArray("\0", 1);
    QByteArray future = valid;
    future[7] = 9;  // the format number
    QTest::newRow("unknown format") << future;
    QByteArray badType = valid;
    // The pattern is the 8 bytes of "Name" as they appear in the file. The byte right after it,
    // which the comment calls its type, is set to 7.
    badType[badType.indexOf(QByteArray("\0N\0a\0m\0e", 8)) + 8] = 7;  // the type of "Name"
    QTest::newRow("unknown type") << badType;
}

void TstRegistry::corruptFile()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(QDir().mkpath(QFileInfo(FFile).absolutePath()));
    // Each row writes its damaged bytes in place of the settings file.
    WriteBytes(FFile, bytes);
    {
        TRegistry reg(FFile);
        const QString error = OpenKeyError(reg);
        // The load error names the file's path.
        QVERIFY2(error.contains(FFile), qPrintable(error));
        // Changes made without a successful open are never saved over it.
        QVERIFY_THROWS_EXCEPTION(ERegistryException, reg.WriteInteger(QStringLiteral("X"), 1));
        // After a failed load, even a lookup throws, rather than answering from empty data.
        QVERIFY_THROWS_EXCEPTION(ERegistryException, (void)reg.KeyExists(Key));
    }
    // The destructor saved nothing, so the damaged bytes stay as they were.
    QCOMPARE(FileBytes(FFile), bytes);
}

void TstRegistry::unreadableFile()
{
    // A folder in place of the file cannot be read by anyone.
    QVERIFY(QDir().mkpath(FFile));
    TRegistry reg(FFile);
    const QString error = OpenKeyError(reg);
    // A folder at the file's path also makes the load fail with the path in the message.
    QVERIFY2(error.contains(FFile), qPrintable(error));
}

void TstRegistry::twoWritersKeepEachOther()
{
    {
        // Two registries work on one file at the same time.
        TRegistry first(FFile), second(FFile);
        QVERIFY(first.OpenKey(Key, true));
        QVERIFY(second.OpenKey(QStringLiteral("\\SOFTWARE\\Other"), true));
        first.WriteInteger(QStringLiteral("A"), 1);
        second.WriteInteger(QStringLiteral("B"), 2);
        // Each close saves together with what the other instance already saved, so "A" and "B"
        // both survive.
        first.CloseKey();
        second.CloseKey();

        // The same key, different values.
        QVERIFY(first.OpenKey(Key, false));
        QVERIFY(second.OpenKey(Key, false));
        first.WriteString(QStringLiteral("C"), QStringLiteral("c"));
        // Both instances changed the same key. Their destruction, second before first, must keep
        // both "C" and "D".
        second.WriteString(QStringLiteral("D"), QStringLiteral("d"));
    }
    TRegistry reg(FFile);
    QVERIFY(reg.OpenKey(Key, false));
    QCOMPARE(reg.ReadInteger(QStringLiteral("A")), 1);
    QCOMPARE(reg.ReadString(QStringLiteral("C")), QStringLiteral("c"));
    QCOMPARE(reg.ReadString(QStringLiteral("D")), QStringLiteral("d"));
    QVERIFY(reg.OpenKey(QStringLiteral("\\SOFTWARE\\Other"), false));
    QCOMPARE(reg.ReadInteger(QStringLiteral("B")), 2);

    // A writer whose file went corrupt meanwhile reports it and leaves the file alone.
    QVERIFY(reg.OpenKey(Key, false));
    reg.WriteInteger(QStringLiteral("E"), 5);
    // The file is spoiled between the change and the close.
    WriteBytes(FFile, "garbage");
    // The close cannot merge with the spoiled file, so it throws.
    QVERIFY_THROWS_EXCEPTION(ERegistryException, reg.CloseKey());
    // The garbage is left untouched.
    QCOMPARE(FileBytes(FFile), QByteArray("garbage"));
}

// A key closed with the values the file holds leaves the file as it is (the
// save replaces the file, so a new inode shows a write); a changed value is
// written.
void TstRegistry::unchangedValuesAreNotRewritten()
{
    // Each call opens the key, writes both values and saves when the registry is destroyed.
    const auto save = [this](int value) {
        TRegistry reg(FFile);
        QVERIFY(reg.OpenKey(Key, true));
        reg.WriteInteger(QStringLiteral("Width"), value);
        reg.WriteString(QStringLiteral("Text"), QStringLiteral("same"));
    };
    // This returns the file's inode number, or 0 if stat fails.
    const auto inode = [this] {
        struct stat info {};
        return ::stat(QFile::encodeName(FFile).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    save(745);
    const ino_t first = inode();
    QVERIFY(first != 0);
    save(745);
    // The second save wrote the same values, so the file was not replaced.
    QCOMPARE(inode(), first);
    save(800);
    // Only Width changed, from 745 to 800, and that is enough to replace the file.
    QVERIFY(inode() != first);
    TRegistry reg(FFile);
    QVERIFY(reg.OpenKeyReadOnly(Key));
    QCOMPARE(reg.ReadInteger(QStringLiteral("Width")), 800);
}

void TstRegistry::defaultFileName()
{
    // The variable's old value is kept so it can be restored at the end.
    const QByteArray saved = qgetenv("ZENTOR_SETTINGS_FILE");
    qputenv("ZENTOR_SETTINGS_FILE", FFile.toUtf8());
    // When the environment variable is set, its value is the default file name.
    QCOMPARE(TRegistry::DefaultFileName(), FFile);
    {
        TRegistry reg;
        // A registry built without a file name uses DefaultFileName.
        QCOMPARE(reg.FileName(), FFile);
    }
    qunsetenv("ZENTOR_SETTINGS_FILE");
    // Test mode makes QStandardPaths return test directories, not the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    QCOMPARE(TRegistry::DefaultFileName(),
             QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                 + QStringLiteral("/VELMAR-K/registry.dat"));
    QStandardPaths::setTestModeEnabled(false);
    // isNull tells apart a variable that was unset from one set to empty. An unset variable stays
    // unset.
    if (!saved.isNull())
        qputenv("ZENTOR_SETTINGS_FILE", saved);
}

QTEST_GUILESS_MAIN(TstRegistry)
#include "tst_registry.moc"
