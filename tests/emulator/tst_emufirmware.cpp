// The firmware area of the emulated device: firmware files, the background
// update with its refusals, the boot loader, memory dumps and the SD card.

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuFirmware.h"
#include "EmuModels.h"
#include "EmuResultCodes.h"
#include "EmuTestSupport.h"
#include "FirmwareTestSupport.h"

#include <QJsonObject>
#include <QTest>
#include <thread>

namespace {

// Tests the emulated device's firmware area through the TZentor driver: the firmware file format
// and its CRC, the saved firmware record, the background update and its refusals, memory dumps and
// SD card loading. Updates run on a transfer thread paced by TTransferGate. After Release(n) a
// test waits for Passed() to reach n, and Open lets the rest through, so a test can stop the
// transfer at a known block and poll the status with QTRY macros bounded by kWait. Dumps are a
// stream: DampRequest opens it, GetData returns numbered blocks of at most 32 bytes, and the
// stream ends after its last block or on InterruptDataStream.
constexpr int kWait = 5000;   // ms a QTRY waits at most

TEmuFirmwareImage Image(TEmuModel model, const QString &version, int size)
{
    // Every image carries the same fixed date, which updateRunsBlockByBlock reads back through
    // ECRSoftDate.
    return {ModelDef(model).id, version, QDate(2026, 2, 14), TestPayload(size)};
}

// The whole dump of a device code, read block by block (empty on an error).
QByteArray ReadDump(TZentor &ecr, int code, int *blocks = nullptr)
{
    ecr.setDeviceCode(code);
    // Any failing step returns an empty array. Callers treat that as failure, since dumps requires
    // every accepted dump to be non-empty.
    if (ecr.DampRequest() != 0)
        return QByteArray();
    const int count = ecr.DataBlockNumber();
    if (blocks)
        *blocks = count;
    QByteArray dump;
    // With BinaryConversion 0, each block comes as one character per byte, and toLatin1 turns it
    // back into the same bytes.
    ecr.setBinaryConversion(0);
    for (int i = 0; i < count; ++i) {
        // Each GetData must report the index of the block it returned, starting at 0, so a skipped
        // or repeated block ends the read.
        if (ecr.GetData() != 0 || ecr.DataBlockNumber() != i)
            return QByteArray();
        const QByteArray block = ecr.DataBlock().toLatin1();
        // A block over 32 bytes ends the read.
        if (block.size() > 32)
            return QByteArray();
        dump += block;
    }
    return dump;
}

} // namespace

class TestEmuFirmware : public QObject {
    Q_OBJECT

private slots:
    void fileFormat();
    void savedState();
    void refusals_data();
    void refusals();
    void updateRunsBlockByBlock();
    void offlineMidwayLeavesLoader();
    void cancelAfterFirstBlock();
    void worldDestructorJoinsTransfer();
    void dumps_data();
    void dumps();
    void dumpStream();
    void sdCardBlocks();
    void sdCardFormat();
};

void TestEmuFirmware::fileFormat()
{
    const TEmuFirmwareImage image = Image(TEmuModel::Classic, QStringLiteral("D.3"), 3000);
    const QByteArray file = emu::MakeFirmwareFile(image);
    // A 32-byte header precedes the payload, so a 3000-byte payload makes a 3032-byte file.
    QCOMPARE(file.size(), 32 + 3000);
    QCOMPARE(file.left(4), QByteArray("ZFWI"));
    // 0xCBF43926 is the standard CRC-32 check value for "123456789", so Crc32 is the common
    // CRC-32.
    QCOMPARE(emu::Crc32("123456789"), 0xCBF43926u);
    QString error;
    const auto parsed = emu::ParseFirmwareFile(file, error);
    QVERIFY2(parsed, qPrintable(error));
    QCOMPARE(parsed->modelId, image.modelId);
    QCOMPARE(parsed->version, image.version);
    QCOMPARE(parsed->date, image.date);
    QCOMPARE(parsed->payload, image.payload);
    // A changed payload byte, a changed header byte, a cut file.
    QByteArray payloadHit = file;
    // Offset 100 lies past the 32-byte header, so this flips the low bit of payload byte 68.
    payloadHit[100] = char(payloadHit[100] ^ 1);
    QByteArray headerHit = file;
    // Offset 9 lies inside the header.
    headerHit[9] = 'X';
    // Each bad input must fail with a non-empty error: the two edits, a file one byte short, 20
    // bytes (less than the header) and an empty array.
    for (const QByteArray &bad : {payloadHit, headerHit, file.left(file.size() - 1), file.left(20), QByteArray()}) {
        error.clear();
        QVERIFY(!emu::ParseFirmwareFile(bad, error));
        QVERIFY(!error.isEmpty());
    }
}

// The firmware record survives the store's round trip and is range-checked.
void TestEmuFirmware::savedState()
{
    TEmuState s;
    s.firmware.softVersion = QStringLiteral("D.3");
    s.firmware.program = TestPayload(100);
    s.firmware.loader = true;
    s.firmware.port = PortMainBoard;
    s.firmware.fnVersion = QStringLiteral("fn_v_1_1_5");
    s.firmware.sdCard = false;
    s.fwRun.sdFiles = {TEmuSdFile{0, "abc", 1, false}};
    QJsonObject o = emu::StateToJson(s, {}, {}, true);
    TEmuState back;
    TEmuSerialPoint serial;
    TEmuTcpPoint tcp;
    QString error;
    // StateFromJson fills the state and both connection points; only the firmware part is compared
    // here.
    QVERIFY2(emu::StateFromJson(o, back, serial, tcp, error), qPrintable(error));
    QCOMPARE(back.firmware, s.firmware);
    QVERIFY(back.fwRun.sdFiles.isEmpty());   // the card's content is not saved
    QJsonObject fw = o.value(QStringLiteral("firmware")).toObject();
    // Port 9 makes StateFromJson reject the whole object.
    fw.insert(QStringLiteral("port"), 9);
    o.insert(QStringLiteral("firmware"), fw);
    QVERIFY(!emu::StateFromJson(o, back, serial, tcp, error));
}

void TestEmuFirmware::refusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Rows with method 0 are refused over RS-232 and the main board with a message naming DFU.
    // Method 1 over TCP is refused with one naming XMODEM, and method 2 is refused as a method.
    // The message column is a fragment that must occur in UpdateFirmwareStatusMessage.
    QTest::newRow("missing file") << "missing.bin" << 1 << int(PortRS232) << int(emu::ResFileError) << "прочитать";
    QTest::newRow("damaged file") << "damaged.bin" << 1 << int(PortRS232) << int(emu::ResFileError) << "неверный";
    QTest::newRow("other model") << "core.bin" << 1 << int(PortRS232) << int(emu::ResBadProperty) << "модели";
    QTest::newRow("dfu over rs-232") << "good.bin" << 0 << int(PortByConnection) << int(emu::ResBadProperty) << "DFU";
    QTest::newRow("dfu over main board") << "good.bin" << 0 << int(PortMainBoard) << int(emu::ResBadProperty) << "DFU";
    QTest::newRow("xmodem over tcp") << "good.bin" << 1 << int(PortTcp) << int(emu::ResBadProperty) << "XMODEM";
    QTest::newRow("unknown method") << "good.bin" << 2 << int(PortUsbVcom) << int(emu::ResBadProperty) << "метод";
}

// A refused update sets the failed status with its reason and leaves the
// device as it was.
void TestEmuFirmware::refusals()
{
    QFETCH(QString, file);
    QFETCH(int, method);
    QFETCH(int, port);
    QFETCH(int, code);
    QFETCH(QString, message);
    TEmuFixture f;
    TTransferGate gate;
    QTemporaryDir dir;
    WriteFirmwareFile(dir, QStringLiteral("good.bin"), Image(TEmuModel::Classic, QStringLiteral("D.3"), 2048));
    WriteFirmwareFile(dir, QStringLiteral("core.bin"), Image(TEmuModel::CashCore, QStringLiteral("D.3"), 2048));
    QByteArray damaged = emu::MakeFirmwareFile(Image(TEmuModel::Classic, QStringLiteral("D.3"), 2048));
    // Offset 40 is payload byte 8, so the file fails the same payload check as the payload edit in
    // fileFormat.
    damaged[40] = char(damaged[40] ^ 0x10);
    QFile out(dir.filePath(QStringLiteral("damaged.bin")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(damaged);
    out.close();
    f.device->Modify([port](TEmuState &s) { s.firmware.port = port; });
    // The whole state is copied so the end of the slot can show that the refusal changed nothing.
    const TEmuState before = f.device->State();

    f.ecr.setUpdateFirmwareMethod(method);
    f.ecr.setFileName(dir.filePath(file));
    QCOMPARE(f.ecr.UpdateFirmware(), code);
    // Status 3 marks a failed update, the same status seen when the device goes offline
    // mid-transfer.
    QCOMPARE(f.ecr.UpdateFirmwareStatus(), 3);
    QVERIFY2(f.ecr.UpdateFirmwareStatusMessage().contains(message), qPrintable(f.ecr.UpdateFirmwareStatusMessage()));
    // No block got through the gate, so each refusal comes before the transfer starts.
    QCOMPARE(gate.Passed(), 0);
    QVERIFY(f.device->State() == before);
}

// Progress is read live from the transfer; a second start meanwhile is
// refused; when done the device runs the new firmware.
void TestEmuFirmware::updateRunsBlockByBlock()
{
    TEmuFixture f;
    TTransferGate gate;
    QTemporaryDir dir;
    const TEmuFirmwareImage image = Image(TEmuModel::Classic, QStringLiteral("D.3"), 4 * 1024);
    // USB VCOM accepts method 0, unlike RS-232 and the main board in the refusal rows.
    f.device->Modify([](TEmuState &s) { s.firmware.port = PortUsbVcom; });
    f.ecr.setUpdateFirmwareMethod(0);
    f.ecr.setFileName(WriteFirmwareFile(dir, QStringLiteral("fw.bin"), image));
    QCOMPARE(f.ecr.UpdateFirmware(), 0);
    // UpdateFirmware returns at once with status 1 while the transfer thread waits at the gate.
    QCOMPARE(f.ecr.UpdateFirmwareStatus(), 1);
    QCOMPARE(f.ecr.UpdateFirmwareStatusMessage(), QStringLiteral("Передано 0%"));
    // One released block gives 25%, so this 4096-byte payload moves in four blocks.
    gate.Release(1);
    QTRY_COMPARE_WITH_TIMEOUT(f.ecr.UpdateFirmwareStatusMessage(), QStringLiteral("Передано 25%"), kWait);
    // The device waits in its boot loader meanwhile.
    QCOMPARE(f.ecr.GetECRStatus(), 0);
    QCOMPARE(f.ecr.ECRModeDescription(), QStringLiteral("Режим загрузчика"));
    // A second start while the first is running answers ResPortBusy, and the running status stays
    // 1.
    QCOMPARE(f.ecr.UpdateFirmware(), int(emu::ResPortBusy));
    QCOMPARE(f.ecr.UpdateFirmwareStatus(), 1);

    gate.Open();
    QTRY_COMPARE_WITH_TIMEOUT(f.ecr.UpdateFirmwareStatus(), 2, kWait);
    QCOMPARE(f.ecr.UpdateFirmwareStatusMessage(), QStringLiteral("Обновление прошивки завершено"));
    QCOMPARE(f.ecr.GetECRStatus(), 0);
    QCOMPARE(f.ecr.ECRSoftVersion(), QStringLiteral("D.3"));
    // ECRSoftDate carries days from the epoch of the driver's date type, so the image date is
    // converted the same way before comparing.
    QCOMPARE(f.ecr.ECRSoftDate().days, double(QDate(1899, 12, 30).daysTo(image.date)));
    QCOMPARE(f.ecr.ECRMode(), int(ModeShiftClosed));
    // Program memory (device code 6) now holds exactly the image payload.
    QCOMPARE(ReadDump(f.ecr, 6), image.payload);
}

// The device goes offline midway: the transfer fails, the device stays in
// its boot loader with its fiscal data kept; a new update completes.
void TestEmuFirmware::offlineMidwayLeavesLoader()
{
    TEmuFixture f;
    // The preset gives fiscal storage, tables and registers with content, so their survival after
    // the failure means something.
    f.device->ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    TTransferGate gate;
    QTemporaryDir dir;
    const TEmuState before = f.device->State();
    f.ecr.setUpdateFirmwareMethod(1);
    f.ecr.setFileName(WriteFirmwareFile(dir, QStringLiteral("fw.bin"),
                                        Image(TEmuModel::Classic, QStringLiteral("D.3"), 4 * 1024)));
    QCOMPARE(f.ecr.UpdateFirmware(), 0);
    gate.Release(2);
    // Waiting for Passed to reach 2 puts the cut after exactly two blocks.
    QTRY_COMPARE_WITH_TIMEOUT(gate.Passed(), 2, kWait);
    // The device goes offline before Open, so the transfer fails once the gate lets it go on.
    f.device->SetOnline(false);
    gate.Open();
    QTRY_COMPARE_WITH_TIMEOUT(f.ecr.UpdateFirmwareStatus(), 3, kWait);
    QCOMPARE(f.ecr.UpdateFirmwareStatusMessage(), QStringLiteral("Ошибка: нет связи с ККТ"));
    // The device comes back online so that the loader can be queried.
    f.device->SetOnline(true);

    const TEmuState broken = f.device->State();
    QVERIFY(broken.firmware.loader);
    QCOMPARE(broken.fs, before.fs);
    QCOMPARE(broken.tables, before.tables);
    QCOMPARE(broken.cashRegisters, before.cashRegisters);
    // The program was not replaced, so the version is still the model's own.
    QCOMPARE(emu::SoftVersion(broken), ModelDef(TEmuModel::Classic).softVersion);
    // Only the loader answers.
    QCOMPARE(f.ecr.GetECRStatus(), 0);
    QCOMPARE(f.ecr.ECRModeDescription(), QStringLiteral("Режим загрузчика"));
    QCOMPARE(f.ecr.ReadLoaderVersion(), 0);
    QCOMPARE(f.ecr.LoaderVersion(), QStringLiteral("2.1"));
    // Call runs each method by its identifier; in the loader each of these answers ResWrongMode.
    for (Method m : {Method::FNGetStatus, Method::PrintReportWithoutCleaning, Method::ReadTable, Method::DampRequest})
        QCOMPARE(f.ecr.Backend()->Call(m), int(emu::ResWrongMode));

    // The file name is still set, so a second update starts from the loader, completes and keeps
    // the fiscal storage.
    QCOMPARE(f.ecr.UpdateFirmware(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(f.ecr.UpdateFirmwareStatus(), 2, kWait);
    const TEmuState after = f.device->State();
    QVERIFY(!after.firmware.loader);
    QCOMPARE(after.fs, before.fs);
    QCOMPARE(f.ecr.FNGetStatus(), 0);
}

void TestEmuFirmware::cancelAfterFirstBlock()
{
    TEmuFixture f;
    TTransferGate gate;
    QTemporaryDir dir;
    f.ecr.setUpdateFirmwareMethod(1);
    f.ecr.setFileName(WriteFirmwareFile(dir, QStringLiteral("fw.bin"),
                                        Image(TEmuModel::Classic, QStringLiteral("D.3"), 8 * 1024)));
    QCOMPARE(f.ecr.UpdateFirmware(), 0);
    gate.Release(1);
    QTRY_COMPARE_WITH_TIMEOUT(gate.Passed(), 1, kWait);
    // Cancelling after one block and then opening the gate lets the thread go on, and it ends with
    // status 4.
    QCOMPARE(f.ecr.CancelFirmwareUpdate(), 0);
    gate.Open();
    QTRY_COMPARE_WITH_TIMEOUT(f.ecr.UpdateFirmwareStatus(), 4, kWait);
    // A cancelled update leaves the loader with an empty program.
    QVERIFY(f.device->State().firmware.loader);
    QVERIFY(f.device->State().firmware.program.isEmpty());
}

// Destroying the world cancels a running transfer and waits for its thread.
void TestEmuFirmware::worldDestructorJoinsTransfer()
{
    TTransferGate gate;
    QTemporaryDir dir;
    auto world = TEmuWorld::CreateInMemory();
    // The device is held on its own, so its state can still be read after the world is gone.
    const std::shared_ptr<TEmuDevice> device = world->Device();
    {
        // The driver is destroyed at the closing brace; the loader flag checked below shows that
        // the transfer still runs.
        TZentor ecr(CreateEmuBackend(world));
        ecr.setUpdateFirmwareMethod(1);
        ecr.setFileName(WriteFirmwareFile(dir, QStringLiteral("fw.bin"),
                                          Image(TEmuModel::Classic, QStringLiteral("D.3"), 8 * 1024)));
        QCOMPARE(ecr.UpdateFirmware(), 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(device->State().firmware.loader, kWait);
    // The gate opens 50 ms later on another thread, while world.reset() waits for the transfer
    // thread held at the gate.
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.Open();
    });
    world.reset();
    opener.join();
    // Nothing runs any more: the device stays in its loader with the old firmware.
    QVERIFY(device->State().firmware.loader);
    // An empty softVersion shows that no new firmware was installed before the transfer ended.
    QVERIFY(device->State().firmware.softVersion.isEmpty());
}

void TestEmuFirmware::dumps_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("description");
    const int classic = int(TEmuModel::Classic), core = int(TEmuModel::CashCore), fm = int(TEmuModel::FiscalMemory);
    // Rows give the model, the device code, the expected DampRequest result and the expected
    // description. Code 51 marks a device code the model refuses.
    QTest::newRow("clock") << classic << 3 << 0 << "Часы";
    QTest::newRow("tables") << classic << 4 << 0 << "Энергонезависимая память";
    QTest::newRow("program") << classic << 6 << 0 << "Память программ";
    QTest::newRow("ram") << classic << 7 << 0 << "Оперативная память";
    QTest::newRow("fm1 on classic") << classic << 1 << 51 << "";
    QTest::newRow("fm check") << classic << 0 << 51 << "";
    QTest::newRow("fm program") << fm << 5 << 51 << "";
    QTest::newRow("file system on classic") << classic << 8 << 51 << "";
    QTest::newRow("fm1") << fm << 1 << 0 << "Накопитель ФП1";
    QTest::newRow("fm2") << fm << 2 << 0 << "Накопитель ФП2";
    QTest::newRow("file system") << core << 8 << 0 << "Образ файловой системы";
    QTest::newRow("ulinux") << core << 9 << 0 << "Образ uLinux";
    QTest::newRow("executable") << core << 10 << 0 << "Исполняемый файл ПО";
    QTest::newRow("core program") << core << 0x86 << 0 << "Память программ КЯ";
    QTest::newRow("core program on fm") << fm << 0x86 << 51 << "";
    QTest::newRow("unknown") << core << 0x11 << 51 << "";
}

void TestEmuFirmware::dumps()
{
    QFETCH(int, model);
    QFETCH(int, code);
    QFETCH(int, result);
    QFETCH(QString, description);
    TEmuFixture f;
    f.device->SetModel(TEmuModel(model));
    f.ecr.setDeviceCode(code);
    QCOMPARE(f.ecr.DampRequest(), result);
    if (result != 0) {
        // With no stream open, GetData answers ResWrongMode.
        QCOMPARE(f.ecr.GetData(), int(emu::ResWrongMode));
        return;
    }
    QCOMPARE(f.ecr.DeviceCodeDescription(), description);
    int blocks = 0;
    const QByteArray dump = ReadDump(f.ecr, code, &blocks);
    QVERIFY(!dump.isEmpty());
    // The block count is the dump size rounded up to 32-byte blocks: a 100-byte dump gives (100 +
    // 31) / 32 = 4.
    QCOMPARE(blocks, int((dump.size() + 31) / 32));
    QCOMPARE(f.ecr.DeviceCode(), code);
    // The stream ends with its last block.
    QCOMPARE(f.ecr.GetData(), int(emu::ResWrongMode));
    // Codes 6 and 0x86 both return the program memory held in the device state.
    if (code == 6 || code == 0x86)
        QCOMPARE(dump, emu::ProgramMemory(f.device->State()));
}

// Blocks in hexadecimal when asked; interrupting ends the stream; the frames.
void TestEmuFirmware::dumpStream()
{
    TEmuFixture f;
    // GetData before any DampRequest has no stream to read.
    QCOMPARE(f.ecr.GetData(), int(emu::ResWrongMode));
    f.ecr.setDeviceCode(6);
    QCOMPARE(f.ecr.DampRequest(), 0);
    // The request frame masks the password and ends with device code 06.
    QCOMPARE(f.ecr.ECRInput(), QStringLiteral("01 ** ** ** ** 06"));
    const QByteArray memory = emu::ProgramMemory(f.device->State());
    // BinaryConversion may change between blocks: block 0 comes as hex text, block 1 as raw bytes.
    f.ecr.setBinaryConversion(1);
    QCOMPARE(f.ecr.GetData(), 0);
    QCOMPARE(f.ecr.DataBlock(), emu::ToHexText(memory.left(32)));
    f.ecr.setBinaryConversion(0);
    QCOMPARE(f.ecr.GetData(), 0);
    // The second GetData returns block index 1.
    QCOMPARE(f.ecr.DataBlockNumber(), 1);
    QCOMPARE(f.ecr.DataBlock().toLatin1(), memory.mid(32, 32));
    // Interrupting closes the stream at once, so the next GetData fails and streamOpen is false.
    QCOMPARE(f.ecr.InterruptDataStream(), 0);
    QCOMPARE(f.ecr.GetData(), int(emu::ResWrongMode));
    QVERIFY(!f.device->State().fwRun.streamOpen);
}

// Files go to the card block by block: 0 starts, each next follows, an
// empty block closes; at most 128 bytes; no card has a code of its own.
void TestEmuFirmware::sdCardBlocks()
{
    TEmuFixture f;
    // send sets every property on each call, with BinaryConversion 0 so the data passes as one
    // character per byte.
    const auto send = [&f](int type, int number, const QByteArray &data) {
        f.ecr.setFileType(type);
        f.ecr.setBlockNumber(number);
        f.ecr.setBinaryConversion(0);
        f.ecr.setBlockData(QString::fromLatin1(data));
        return f.ecr.LoadBlockOnSDCard();
    };
    // a is the 128-byte maximum and b a short block.
    const QByteArray a(128, 'a'), b(5, 'b');
    QCOMPARE(send(0, 1, a), 51);           // no file started
    // An empty block 0 does not start a file.
    QCOMPARE(send(0, 0, QByteArray()), 51);
    QCOMPARE(send(0, 0, a), 0);
    QCOMPARE(send(0, 2, b), 51);           // block 1 skipped
    // Block 1 is next in order, but 129 bytes is one past the maximum.
    QCOMPARE(send(0, 1, QByteArray(129, 'x')), 51);
    QCOMPARE(send(2, 1, b), 51);           // no such file type
    // In hexadecimal as TransferBytes.
    f.ecr.setFileType(0);
    f.ecr.setBlockNumber(1);
    f.ecr.setBinaryConversion(1);
    f.ecr.setBlockData(emu::ToHexText(b));
    QCOMPARE(f.ecr.LoadBlockOnSDCard(), 0);
    // Type 1 starts its own file while type 0 stays open.
    QCOMPARE(send(1, 0, b), 0);            // a firmware file beside it
    QCOMPARE(send(0, 2, QByteArray()), 0); // closes the loader
    // Type 0 is closed, so a further block is refused.
    QCOMPARE(send(0, 3, b), 51);
    const QList<TEmuSdFile> files = f.device->State().fwRun.sdFiles;
    // The files are listed in order of their start: type 0 holds a + b (133 bytes) and is closed,
    // type 1 holds b and is still open.
    QCOMPARE(files.size(), 2);
    QCOMPARE(files[0].type, 0);
    QCOMPARE(files[0].data, a + b);
    QVERIFY(files[0].closed);
    QCOMPARE(files[1].data, b);
    QVERIFY(!files[1].closed);

    // Without a card the result is ResNoSdCard rather than 51.
    f.device->Modify([](TEmuState &s) { s.firmware.sdCard = false; });
    QCOMPARE(send(1, 1, b), int(emu::ResNoSdCard));
    QCOMPARE(f.ecr.ResultCodeDescription(), QStringLiteral("Нет SD-карты"));
}

// The raw command FE 04 formats the card.
void TestEmuFirmware::sdCardFormat()
{
    TEmuFixture f;
    f.device->Modify([](TEmuState &s) { s.fwRun.sdFiles = {TEmuSdFile{1, "data", 1, false}}; });
    const auto format = [&f](const QString &bytes) {
        f.ecr.setBinaryConversion(1);
        f.ecr.setTransferBytes(bytes);
        return f.ecr.ExchangeBytes();
    };
    // Four bytes are too short for FE 04, which answers ResBadFrame and leaves the card untouched.
    QCOMPARE(format(QStringLiteral("FE 04 00 00")), int(emu::ResBadFrame));
    QCOMPARE(f.device->State().fwRun.sdFiles.size(), 1);
    QCOMPARE(format(QStringLiteral("FE 04 00 00 00 00")), 0);
    // The answer frame is three bytes.
    QCOMPARE(f.ecr.TransferBytes(), QStringLiteral("FE 04 00"));
    QVERIFY(f.device->State().fwRun.sdFiles.isEmpty());
    f.device->Modify([](TEmuState &s) { s.firmware.sdCard = false; });
    // With no card, formatting answers ResNoSdCard.
    QCOMPARE(format(QStringLiteral("FE 04 00 00 00 00")), int(emu::ResNoSdCard));
}

QTEST_GUILESS_MAIN(TestEmuFirmware)
#include "tst_emufirmware.moc"
