// The emulated fiscal storage: documents, archive, registrations, the
// simulated operator, the service commands and the saved state.

#include "EmuBytes.h"
#include "EmuFiscalStorage.h"
#include "EmuSchema.h"
#include "EmuTestSupport.h"
#include "EmuResultCodes.h"
#include "EmuTlv.h"
#include "FiscalNumbers.h"
#include "BinUtils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>
#include <ctime>

namespace {

// The fixed starting time that init puts on the driver clock before each test.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));

// A local time as the driver's date-time value.
double ToTDateTimeForTest(const QDateTime &time)
{
    // The result is whole days since 30 December 1899 plus the fraction of the day. For 14:07:09
    // the fraction is 50829000 ms divided by 86400000, about 0.5883.
    return QDate(1899, 12, 30).daysTo(time.date()) + time.time().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

class TstEmuFiscal : public QObject {
    Q_OBJECT

private slots:
    // Device times are local times: the tests run in a zone off UTC.
    void initTestCase()
    {
        // tzset makes the C runtime read the changed TZ variable, so local-time conversions use
        // the new zone for the rest of the run.
        qputenv("TZ", "Europe/Moscow");
        tzset();
    }
    // Each test starts at kNow, and the driver reads the time from FNow through this lambda. A
    // test moves time forward by changing FNow, for example by kOperatorDelayMs to let the
    // simulated operator confirm.
    void init() { SetDriverClock([this] { return FNow; }); FNow = kNow; }
    // Clearing the clock keeps the lambda, which captures this, from being called after the test
    // object's test ends.
    void cleanup() { SetDriverClock({}); }
    void fiscalNumbers_data();
    void fiscalNumbers();
    void lifePhases_data();
    void lifePhases();
    void documentOfAnotherKindFails();
    void cancelDropsDocumentAndTags();
    void archiveNumberedAndSigned();
    void registrationsServeTotalsAndTags();
    void closingNeedsRegistrationAndClosedShift_data();
    void closingNeedsRegistrationAndClosedShift();
    void operatorConfirms();
    void resetState_data();
    void resetState();
    void replacedStorage();
    void replacementReport_data();
    void replacementReport();
    void closedFiscalModeMakesNoShiftDocuments_data();
    void closedFiscalModeMakesNoShiftDocuments();
    void registrationTimeIsLocal();
    void checkKeysUpdate();
    void stateSavedAndLoaded();
    void oldStateFileLoads();
    void documentAsTlvTextAndPaper();
    void unknownDocumentOrKind_data();
    void unknownDocumentOrKind();
    void ticketsAndExchangeLog();
    void finishDocumentFeedsAndCuts();

private:
    // The current device time for the running test. It is read through the clock installed in
    // init.
    QDateTime FNow;
};

void TstEmuFiscal::fiscalNumbers_data()
{
    QTest::addColumn<QString>("inn");
    QTest::addColumn<bool>("validInn");
    QTest::addColumn<QString>("rnm");
    // Columns are the INN, whether it is valid, and an expected registration number. Only the last
    // row has a registration number, so only it goes past the INN check.
    QTest::newRow("10 digits") << "7700000009" << true << "";
    QTest::newRow("10 digits, wrong check digit") << "7700000008" << false << "";
    QTest::newRow("12 digits") << "500100732259" << true << "";
    // The first check digit here is correct and only the second is wrong, which must still fail.
    QTest::newRow("12 digits, second check digit wrong") << "500100732258" << false << "";
    QTest::newRow("letters") << "77000000a9" << false << "";
    QTest::newRow("11 digits") << "77000000091" << false << "";
    // Order number 1, INN 1234567890, serial 12345: CRC 47981.
    QTest::newRow("registration number") << "1234567890" << false << "0000000001047981";
}

void TstEmuFiscal::fiscalNumbers()
{
    QFETCH(QString, inn);
    QFETCH(bool, validInn);
    QFETCH(QString, rnm);
    QCOMPARE(IsValidINN(inn), validInn);
    if (rnm.isEmpty())
        return;
    // The expected value is the order number padded to ten digits, 0000000001, followed by the
    // six-digit CRC 047981.
    QCOMPARE(GenerateRNM(QStringLiteral("1"), inn, QStringLiteral("12345")), rnm);
    // Empty inputs still give a sixteen-digit number: ten zeros and the CRC 027160.
    QCOMPARE(GenerateRNM(QString(), QString(), QString()), QStringLiteral("0000000000027160"));
    QVERIFY(IsValidRNM(rnm, inn, QStringLiteral("12345")));
    // Changing one digit of the serial changes the CRC, so the same number no longer validates.
    QVERIFY(!IsValidRNM(rnm, inn, QStringLiteral("12346")));
}

void TstEmuFiscal::lifePhases_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("life");
    QTest::addColumn<int>("lastDocument");
    QTest::addColumn<int>("unconfirmed");
    // Columns are the preset, the expected life state, the number of the last document, and how
    // many documents are still unconfirmed by the operator.
    QTest::newRow("fresh") << int(TEmuPreset::New) << 0x01 << 0 << 0;
    QTest::newRow("registered") << int(TEmuPreset::Registered) << 0x03 << 1 << 0;
    QTest::newRow("shift open") << int(TEmuPreset::ShiftOpen) << 0x03 << 2 << 1;
    QTest::newRow("mixed documents") << int(TEmuPreset::FsRegisteredWithDocuments) << 0x03 << 9 << 4;
    QTest::newRow("archive closed") << int(TEmuPreset::FsArchiveClosed) << 0x0F << 5 << 0;
}

void TstEmuFiscal::lifePhases()
{
    QFETCH(int, preset);
    QFETCH(int, life);
    QFETCH(int, lastDocument);
    QFETCH(int, unconfirmed);
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset(preset));
    // FNGetStatus fills the life state, the last document number and the storage serial read
    // below.
    QCOMPARE(f.ecr.FNGetStatus(), 0);
    QCOMPARE(f.ecr.FNLifeState(), life);
    QCOMPARE(f.ecr.DocumentNumber(), lastDocument);
    QCOMPARE(f.ecr.SerialNumber(), QStringLiteral("9999000000000001"));
    QCOMPARE(f.ecr.FNGetInfoExchangeStatus(), 0);
    QCOMPARE(f.ecr.MessageCount(), unconfirmed);
    QCOMPARE(f.ecr.FNGetExpirationTime(), 0);
    // The registration count is 0 only for the fresh storage, which holds no documents. Every
    // other preset holds exactly one registration.
    QCOMPARE(f.ecr.RegistrationNumber(), lastDocument == 0 ? 0 : 1);
    // The free count is the storage maximum minus the registrations used, so it is one less once
    // registered.
    QCOMPARE(f.ecr.FreeRegistration(), emu::kFsMaxRegistrations - f.ecr.RegistrationNumber());
}

void TstEmuFiscal::documentOfAnotherKindFails()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    // Beginning the close of fiscal mode leaves document 0x10 open in the storage.
    QCOMPARE(f.ecr.FNBeginCloseFiscalMode(), 0);
    QCOMPARE(f.ecr.FNGetStatus(), 0);
    QCOMPARE(f.ecr.FNCurrentDocument(), 0x10);
    // While a document of one kind is open, building or beginning a document of another kind fails
    // with FsWrongState.
    QCOMPARE(f.ecr.FNBuildCalculationStateReport(), int(emu::FsWrongState));
    f.ecr.setReportTypeInt(2);
    QCOMPARE(f.ecr.FNBeginRegistrationReport(), int(emu::FsWrongState));
    // After the cancel no document is open, so the report that was refused can now be built.
    QCOMPARE(f.ecr.FNCancelDocument(), 0);
    QCOMPARE(f.ecr.FNBuildCalculationStateReport(), 0);
    // The report gets number 2, right after the preset's registration.
    QCOMPARE(f.ecr.DocumentNumber(), 2);
    QCOMPARE(f.ecr.DocumentCount(), 0);    // the registration is confirmed, the report is not counted
    // Nothing unconfirmed: the date of the first one is empty, in the report
    // and in the exchange status.
    QCOMPARE(f.ecr.Date().days, 0.0);
    QCOMPARE(f.ecr.Time().days, 0.0);
    f.ecr.setDocumentNumber(2);
    QCOMPARE(f.ecr.FNFindDocument(), 0);
    QCOMPARE(f.ecr.Date2().days, 0.0);
    // Moving past the operator delay gives the simulated operator time to confirm, yet nothing
    // becomes unconfirmed, so the date stays empty.
    FNow = FNow.addMSecs(emu::kOperatorDelayMs);
    QCOMPARE(f.ecr.FNGetInfoExchangeStatus(), 0);
    QCOMPARE(f.ecr.MessageCount(), 0);
    QCOMPARE(f.ecr.Date().days, 0.0);
}

void TstEmuFiscal::cancelDropsDocumentAndTags()
{
    TEmuFixture f;
    f.ecr.setReportTypeInt(0);
    QCOMPARE(f.ecr.FNBeginRegistrationReport(), 0);
    // The tag is sent while the registration report is open, so it is held with that document.
    f.ecr.setTagNumber(1203);
    f.ecr.setTagType(7);
    f.ecr.setTagValueStr(QStringLiteral("500100732259"));
    QCOMPARE(f.ecr.FNSendTag(), 0);
    QCOMPARE(f.device->DocumentTags().size(), 1);
    // Cancelling drops the tags held for the document, closes it, and archives nothing.
    QCOMPARE(f.ecr.FNCancelDocument(), 0);
    QVERIFY(f.device->DocumentTags().isEmpty());
    QCOMPARE(f.device->FiscalStorage().currentDocument, 0);
    QVERIFY(f.device->FiscalStorage().archive.isEmpty());
}

void TstEmuFiscal::archiveNumberedAndSigned()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    const TEmuFsState fs = f.device->FiscalStorage();
    QSet<quint32> signs;
    for (int i = 0; i < fs.archive.size(); ++i) {
        const TEmuFsDocument &doc = fs.archive[i];
        // Archive documents are numbered from 1 in archive order.
        QCOMPARE(doc.number, i + 1);
        // Each stored sign must equal the sign recomputed from the storage state and the document,
        // so both ways of getting the sign agree.
        QCOMPARE(doc.fiscalSign, emu::FsSign(fs, doc));
        signs.insert(doc.fiscalSign);
        f.ecr.setDocumentNumber(doc.number);
        QCOMPARE(f.ecr.FNFindDocument(), 0);
        QCOMPARE(f.ecr.DocumentType(), doc.type);
        QCOMPARE(quint32(f.ecr.FiscalSign()), doc.fiscalSign);
        QCOMPARE(f.ecr.OFDTicketReceived(), doc.ticket);
    }
    // No two documents share a sign.
    QCOMPARE(signs.size(), fs.archive.size());
    // The preset archives nine documents, so number 10 does not exist.
    f.ecr.setDocumentNumber(10);
    QCOMPARE(f.ecr.FNFindDocument(), int(emu::FsNoData));
    // Another key signs the same content otherwise.
    TEmuFsState other = fs;
    // Flipping one bit of the storage key is enough to change the sign.
    other.key ^= 1;
    QVERIFY(emu::FsSign(other, fs.archive.first()) != fs.archive.first().fiscalSign);
}

void TstEmuFiscal::registrationsServeTotalsAndTags()
{
    TEmuFixture f;
    const QString inn = QStringLiteral("7700000009");
    const QString rnm = GenerateRNM(QStringLiteral("5"), inn, f.device->SerialNumber());
    // Before any registration there is no fiscalization result to return.
    QCOMPARE(f.ecr.FNGetFiscalizationResult(), int(emu::FsNoData));
    f.ecr.setINN(inn);
    f.ecr.setKKTRegistrationNumber(rnm);
    f.ecr.setTaxType(0);
    // Tax type 0 selects no tax system, so the build is rejected as a bad parameter.
    QCOMPARE(f.ecr.FNBuildRegistrationReport(), int(emu::FsBadParameter));   // no tax system
    f.ecr.setTaxType(3);
    f.ecr.setWorkMode(4);
    QCOMPARE(f.ecr.FNBuildRegistrationReport(), 0);
    // A second registration report on a registered storage fails. Changes after registration go
    // through re-registration.
    QCOMPARE(f.ecr.FNBuildRegistrationReport(), int(emu::FsWrongState));     // registered already
    f.ecr.setRegistrationReasonCode(5);
    // Reason code 5 is refused while 3 is accepted, so the reason is checked before the report is
    // made.
    QCOMPARE(f.ecr.FNBuildReregistrationReport(), int(emu::FsBadParameter));
    f.ecr.setRegistrationReasonCode(3);
    f.ecr.setTaxType(1);
    QCOMPARE(f.ecr.FNBuildReregistrationReport(), 0);

    const struct {
        int number;
        int tax;
        int reason;
        int document;
    } cases[] = {{1, 3, 0, 1}, {2, 1, 3, 2}};
    for (const auto &c : cases) {
        f.ecr.setRegistrationNumber(c.number);
        QCOMPARE(f.ecr.FNGetFiscalizationResultByNumber(), 0);
        QCOMPARE(f.ecr.TaxType(), c.tax);
        QCOMPARE(f.ecr.WorkMode(), 4);
        QCOMPARE(f.ecr.RegistrationReasonCode(), c.reason);
        QCOMPARE(f.ecr.DocumentNumber(), c.document);
        QCOMPARE(f.ecr.INN(), inn);
        f.ecr.setTagNumber(1062);
        QCOMPARE(f.ecr.FNRequestRegistrationTLV(), 0);
        // The TLV of tag 1062 is a fixed four-byte header followed by one byte equal to that
        // registration's tax type.
        QCOMPARE(f.ecr.TLVData(), QString::fromLatin1("\x26\x04\x01\x00", 4) + QChar(c.tax));
    }
    f.ecr.setRegistrationNumber(3);
    QCOMPARE(f.ecr.FNGetFiscalizationResultByNumber(), int(emu::FsNoData));
    // Without a number, the result is the latest registration, which is document 2.
    QCOMPARE(f.ecr.FNGetFiscalizationResult(), 0);
    QCOMPARE(f.ecr.DocumentNumber(), 2);
    const TEmuState state = f.device->State();
    // The registration is also written into the logical tables, so the RNM can be read from the
    // storage table's row.
    QCOMPARE(emu::LogicalCell(state, emu::kFsTable, 1, emu::kFsRnmField).toString(), rnm);
    QCOMPARE(emu::LogicalCell(state, emu::kFsTable, 1, 19).toLongLong(), 2LL);
}

void TstEmuFiscal::closingNeedsRegistrationAndClosedShift_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("code");
    // Columns are the preset and the code expected from closing fiscal mode.
    QTest::newRow("not registered") << int(TEmuPreset::New) << int(emu::FsWrongState);
    // With a shift open the close is refused with 115, a code of its own, not FsWrongState.
    QTest::newRow("shift open") << int(TEmuPreset::ShiftOpen) << 115;
    QTest::newRow("registered, shift closed") << int(TEmuPreset::Registered) << 0;
    QTest::newRow("closed already") << int(TEmuPreset::FsArchiveClosed) << int(emu::FsWrongState);
}

void TstEmuFiscal::closingNeedsRegistrationAndClosedShift()
{
    QFETCH(int, preset);
    QFETCH(int, code);
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset(preset));
    QCOMPARE(f.ecr.FNCloseFiscalMode(), code);
}

void TstEmuFiscal::operatorConfirms()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    // The clock is an hour past kNow, well after the preset's documents were made, so only the
    // suspension keeps them unconfirmed.
    FNow = kNow.addSecs(3600);
    QCOMPARE(f.ecr.FNGetInfoExchangeStatus(), 0);
    QCOMPARE(f.ecr.MessageCount(), 4);                 // exchange suspended
    // After the exchange status call, DocumentNumber holds the first unconfirmed document, here 6.
    QCOMPARE(f.ecr.DocumentNumber(), 6);
    // Once the exchange resumes, the next status call confirms all four pending documents.
    f.device->SetOperatorExchangeSuspended(false);
    QCOMPARE(f.ecr.FNGetInfoExchangeStatus(), 0);
    QCOMPARE(f.ecr.MessageCount(), 0);
    QCOMPARE(f.ecr.FNCloseFiscalMode(), 0);
    QCOMPARE(f.ecr.FNGetInfoExchangeStatus(), 0);
    QCOMPARE(f.ecr.MessageCount(), 1);                 // made just now
    // Closing waits in ArchiveClosing until its own document is confirmed.
    QCOMPARE(f.device->FiscalStorage().phase, TEmuFsPhase::ArchiveClosing);
    QCOMPARE(f.ecr.FNGetStatus(), 0);
    QCOMPARE(f.ecr.FNLifeState(), 0x07);               // opened and closed, data not all sent
    // After the operator delay the close document is confirmed and the life state reaches its
    // final value.
    FNow = FNow.addMSecs(emu::kOperatorDelayMs);
    QCOMPARE(f.ecr.FNGetStatus(), 0);
    QCOMPARE(f.ecr.FNLifeState(), 0x0F);
}

void TstEmuFiscal::resetState_data()
{
    QTest::addColumn<bool>("debug");
    QTest::addColumn<int>("requestType");
    QTest::addColumn<int>("code");
    // Columns are whether the storage is a debug one, the request type sent to FNResetState, and
    // the expected code.
    QTest::newRow("debug storage") << true << 0x16 << 0;
    QTest::newRow("debug storage, other request") << true << 1 << int(emu::FsBadParameter);
    QTest::newRow("production storage") << false << 0x16 << int(emu::FsBadCommand);
}

void TstEmuFiscal::resetState()
{
    QFETCH(bool, debug);
    QFETCH(int, requestType);
    QFETCH(int, code);
    TEmuFixture f;
    // The storage is replaced first, and the debug flag is set again after the preset, so the
    // preset cannot undo the flag.
    f.device->ReplaceFiscalStorage(debug);
    f.device->Modify([](TEmuState &s) { emu::FsApplyPreset(s, TEmuPreset::Registered, kNow); });
    f.device->Modify([debug](TEmuState &s) { s.fs.debug = debug; });
    QCOMPARE(f.ecr.FNGetVersion(), 0);
    // FNSoftType reports 0 for a debug storage and 1 for a production one.
    QCOMPARE(f.ecr.FNSoftType(), debug ? 0 : 1);
    f.ecr.setRequestType(requestType);
    QCOMPARE(f.ecr.FNResetState(), code);
    // Only a successful reset takes the storage back to unregistered with an empty archive. A
    // refused reset leaves the registration and its documents.
    QCOMPARE(f.device->FiscalStorage().phase, code == 0 ? TEmuFsPhase::NotRegistered : TEmuFsPhase::Registered);
    QCOMPARE(f.device->FiscalStorage().archive.isEmpty(), code == 0);
}

void TstEmuFiscal::replacedStorage()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::FsArchiveClosed);
    // Replacing the storage puts in a new one with the next serial number and no documents,
    // whatever the old one held.
    f.device->ReplaceFiscalStorage(false);
    QCOMPARE(f.ecr.FNGetSerial(), 0);
    QCOMPARE(f.ecr.SerialNumber(), QStringLiteral("9999000000000002"));
    QCOMPARE(f.ecr.FNGetStatus(), 0);
    // The new storage starts in the same life state as a fresh one.
    QCOMPARE(f.ecr.FNLifeState(), 0x01);
    QCOMPARE(f.ecr.DocumentNumber(), 0);
}

// The report on a replaced storage is made on a fresh storage of a
// registered register (by either build method), never on a registered one.
void TstEmuFiscal::replacementReport_data()
{
    // Columns are the preset, whether to replace the storage, whether to build with the
    // re-registration method, and the code expected when the report begins.
    QTest::addColumn<int>("preset");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("reregistration");
    QTest::addColumn<int>("begin");
    QTest::newRow("fresh storage, registration report") << int(TEmuPreset::Registered) << true << false << 0;
    QTest::newRow("fresh storage, re-registration report") << int(TEmuPreset::Registered) << true << true << 0;
    QTest::newRow("registered storage") << int(TEmuPreset::Registered) << false << false << int(emu::FsWrongState);
    QTest::newRow("register never registered") << int(TEmuPreset::New) << false << false << int(emu::FsWrongState);
}

void TstEmuFiscal::replacementReport()
{
    QFETCH(int, preset);
    QFETCH(bool, replace);
    QFETCH(bool, reregistration);
    QFETCH(int, begin);
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset(preset));
    if (replace)
        f.device->ReplaceFiscalStorage();
    const TEmuFsState before = f.device->FiscalStorage();
    f.ecr.setReportTypeInt(1);
    // Report type 1 begins the report for a replaced storage.
    QCOMPARE(f.ecr.FNBeginRegistrationReport(), begin);
    if (begin != 0) {
        // A refused begin opens no document and leaves the phase as it was.
        QCOMPARE(f.device->FiscalStorage().currentDocument, 0);
        QCOMPARE(f.device->FiscalStorage().phase, before.phase);
        return;
    }
    // A successful begin leaves document 0x12 open.
    QCOMPARE(f.device->FiscalStorage().currentDocument, 0x12);
    const QString inn = QStringLiteral("7700000009");
    f.ecr.setINN(inn);
    f.ecr.setKKTRegistrationNumber(GenerateRNM(QStringLiteral("1"), inn, f.device->SerialNumber()));
    f.ecr.setTaxType(1);
    f.ecr.setWorkMode(0);
    f.ecr.setRegistrationReasonCode(1);
    // Both build methods archive the same re-registration document while report type 1 is open.
    QCOMPARE(reregistration ? f.ecr.FNBuildReregistrationReport() : f.ecr.FNBuildRegistrationReport(), 0);
    const TEmuFsState fs = f.device->FiscalStorage();
    QCOMPARE(fs.phase, TEmuFsPhase::Registered);
    QCOMPARE(fs.currentDocument, 0);
    QCOMPARE(fs.archive.size(), 1);
    QCOMPARE(fs.archive.first().type, int(emu::FsDocReregistration));
    QCOMPARE(fs.archive.first().data.value(QStringLiteral("RegistrationReasonCode")).toInt(), 1);
    // The new storage's only registration is its first document.
    QCOMPARE(fs.registrations, QList<int>{1});
    QCOMPARE(f.ecr.FNGetFiscalizationResult(), 0);
    QCOMPARE(f.ecr.RegistrationReasonCode(), 1);
    // The storage is registered now, so the same begin is refused.
    QCOMPARE(f.ecr.FNBeginRegistrationReport(), int(emu::FsWrongState));   // registered now
}

// Once the fiscal mode is closed no shift opens and no Z report is made:
// the storage refuses, nothing is archived or printed, and the life phase
// keeps every step it went through.
void TstEmuFiscal::closedFiscalModeMakesNoShiftDocuments_data()
{
    // Columns are whether the operator confirms the close document and the life state expected
    // afterwards.
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("life");
    QTest::newRow("documents still unsent") << false << 0x07;
    QTest::newRow("archive closed") << true << 0x0F;
}

void TstEmuFiscal::closedFiscalModeMakesNoShiftDocuments()
{
    QFETCH(bool, confirmed);
    QFETCH(int, life);
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    // While the exchange is suspended the close document stays unconfirmed, so the life state
    // stops short of its final value.
    f.device->SetOperatorExchangeSuspended(!confirmed);
    QCOMPARE(f.ecr.FNCloseFiscalMode(), 0);
    FNow = FNow.addMSecs(emu::kOperatorDelayMs);
    // Paper is cleared after the close so only what the shift commands print is checked.
    f.device->ClearPaper();
    const int documents = int(f.device->FiscalStorage().archive.size());
    QCOMPARE(f.ecr.OpenSession(), int(emu::FsWrongState));
    // The mode is forced to an open shift so the Z report commands are refused by the storage, not
    // because no shift is open.
    f.device->Modify([](TEmuState &s) { s.mode = ModeShiftOpen; });   // a shift left open
    QCOMPARE(f.ecr.PrintReportWithCleaning(), int(emu::FsWrongState));
    QCOMPARE(f.ecr.PrintZReportInBuffer(), int(emu::FsWrongState));
    QCOMPARE(int(f.device->FiscalStorage().archive.size()), documents);
    QVERIFY(f.device->Paper().isEmpty());
    QCOMPARE(f.device->State().sessionNumber, 0);
    QCOMPARE(f.ecr.FNGetStatus(), 0);
    QCOMPARE(f.ecr.FNLifeState(), life);
}

// Tag 1012 of a registration holds the Unix time of the device's local
// clock, as the other times of the archive do.
void TstEmuFiscal::registrationTimeIsLocal()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    const TEmuFsDocument registration = f.device->FiscalStorage().archive.first();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(registration.time);
    // The local wall time is read as if it were UTC. Its Unix seconds are what the device stores,
    // unlike registration.time, which is real UTC milliseconds.
    const qint64 expected = QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
    QCOMPARE(expected - registration.time / 1000, 3 * 3600);   // Moscow is three hours ahead
    f.ecr.setRegistrationNumber(1);
    f.ecr.setTagNumber(1012);
    QCOMPARE(f.ecr.FNRequestRegistrationTLV(), 0);
    const QByteArray tlv = f.ecr.TLVData().toLatin1();
    // The first four bytes are the TLV header for tag 1012. The value starts at offset 4 and is
    // read as a little-endian four-byte number.
    QCOMPARE(tlv.left(4), QByteArray::fromHex("f4030400"));
    QCOMPARE(qint64(emu::FromLittleEndian(tlv, 4, 4)), expected);
}

void TstEmuFiscal::checkKeysUpdate()
{
    TEmuFixture f;
    // With binary conversion 1, TransferBytes and ECRInput carry bytes as hex pairs separated by
    // spaces.
    f.ecr.setBinaryConversion(1);
    const struct {
        const char *command;
        int code;
        const char *answer;
    } steps[] = {
        {"FE E1 5C 7E 39 A6", 0, "FE E1 00 02"},
        {"FE E1 5C 7E 39 A6", 0, "FE E1 00 FE"},
        {"FE E1 01 02 03 04", 79, "FE E1 4F"},
    };
    for (const auto &step : steps) {
        f.ecr.setTransferBytes(QString::fromLatin1(step.command));
        QCOMPARE(f.ecr.ExchangeBytes(), step.code);
        QCOMPARE(f.ecr.TransferBytes(), QString::fromLatin1(step.answer));
        // The input log keeps the first two bytes and masks the other four with asterisks,
        // whatever they were.
        QCOMPARE(f.ecr.ECRInput(), QStringLiteral("FE E1 ** ** ** **"));
    }
}

void TstEmuFiscal::stateSavedAndLoaded()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    f.ecr.setReportTypeInt(2);
    // Report type 2 leaves document 0x13 open, which the saved state must keep.
    QCOMPARE(f.ecr.FNBeginRegistrationReport(), 0);
    const QByteArray saved = f.device->Serialize();
    TEmuFixture g;
    // A second fixture loads the serialized state, so the check covers a full save and load.
    QVERIFY(g.device->Deserialize(saved));
    const TEmuFsState a = f.device->FiscalStorage(), b = g.device->FiscalStorage();
    QCOMPARE(b.phase, a.phase);
    QCOMPARE(b.currentDocument, 0x13);
    QCOMPARE(b.exchangeSuspended, true);
    QCOMPARE(b.registrations, a.registrations);
    QCOMPARE(b.archive.size(), a.archive.size());
    for (int i = 0; i < a.archive.size(); ++i) {
        QCOMPARE(b.archive[i].fiscalSign, a.archive[i].fiscalSign);
        QCOMPARE(b.archive[i].ticket, a.archive[i].ticket);
        QCOMPARE(b.archive[i].data, a.archive[i].data);
        // Signs recomputed on the loaded state match the saved ones, so the storage key is
        // restored as well.
        QCOMPARE(emu::FsSign(b, b.archive[i]), a.archive[i].fiscalSign);
    }
}

// A state file written before the storage was modelled loads as a storage
// holding the registration kept in the tables.
void TstEmuFiscal::oldStateFileLoads()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    QJsonObject o = QJsonDocument::fromJson(f.device->Serialize()).object();
    // Dropping the fiscalStorage object makes the JSON look like a state file that has only the
    // tables.
    o.remove(QStringLiteral("fiscalStorage"));
    TEmuFixture g;
    QVERIFY(g.device->Deserialize(QJsonDocument(o).toJson()));
    // The registration is rebuilt from the tables, so its result and INN can still be read.
    QCOMPARE(g.ecr.FNGetFiscalizationResult(), 0);
    QCOMPARE(g.ecr.INN(), QStringLiteral("7700000009"));
    QCOMPARE(g.device->FiscalStorage().phase, TEmuFsPhase::Registered);
}

// One tag list per document serves its TLV (whole, then tag by tag), its
// text and its print; a tag sent into the receipt is among them.
void TstEmuFiscal::documentAsTlvTextAndPaper()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::ShiftOpen);
    f.ecr.setCheckType(1);
    f.ecr.setQuantity(1.0);
    // A raw price of 1234500 is 123.45 in currency units, which tag 1020 later holds as 12345
    // kopecks.
    f.ecr.setPrice(Currency::FromRaw(1234500));
    QCOMPARE(f.ecr.FNOperation(), 0);
    TEmuTag phone;
    phone.number = 1008;
    phone.type = TagString;
    phone.value = QStringLiteral("+79990001122");
    // The tag is encoded to bytes and passed as a string, then sent into the open receipt.
    f.ecr.setTLVData(BytesToString(emu::EncodeTag(phone)));
    QCOMPARE(f.ecr.FNSendTLV(), 0);
    f.ecr.setSumm1(Currency::FromRaw(1234500));
    f.ecr.setTaxType(1);
    QCOMPARE(f.ecr.FNCloseCheckEx(), 0);
    const int number = f.ecr.DocumentNumber();
    const TEmuFsDocument doc = f.device->FiscalStorage().archive.last();
    QCOMPARE(doc.number, number);

    f.ecr.setDocumentNumber(number);
    QCOMPARE(f.ecr.FNRequestFiscalDocumentTLV(), 0);
    // Document type 3 is the cash receipt just closed.
    QCOMPARE(f.ecr.DocumentType(), 3);
    QByteArray whole;
    int blocks = 0;
    int code = 0;
    // Reading goes one tag per call until FsNoData. The limit of 100 blocks stops the loop if
    // reading never ends.
    while ((code = f.ecr.FNReadFiscalDocumentTLV()) == 0 && blocks < 100) {
        const QByteArray block = StringToBytes(f.ecr.TLVData());
        QVERIFY(emu::DecodeTags(block).has_value());
        QCOMPARE(emu::DecodeTags(block)->size(), 1);   // one tag a call
        whole += block;
        ++blocks;
    }
    QCOMPARE(code, int(emu::FsNoData));
    // The blocks joined together are exactly the length announced by FNRequestFiscalDocumentTLV.
    QCOMPARE(whole.size(), qsizetype(f.ecr.DataLength()));
    const auto tags = emu::DecodeTags(whole);
    QVERIFY(tags.has_value());
    QMap<int, QVariant> values;
    for (const TEmuTag &tag : *tags)
        values.insert(tag.number, tag.value);
    QCOMPARE(values.value(1008).toString(), QStringLiteral("+79990001122"));
    QCOMPARE(values.value(1040).toULongLong(), qulonglong(number));
    QCOMPARE(values.value(1077).toULongLong(), qulonglong(doc.fiscalSign));
    QCOMPARE(values.value(1020).toString(), QStringLiteral("12345"));   // kopecks
    QCOMPARE(values.value(1054).toULongLong(), 1ULL);
    // After the last tag the reading ends: the next call begins it anew.
    QCOMPARE(f.ecr.FNReadFiscalDocumentTLV(), 0);
    // After the end, reading starts again from the first tag, so the block matches the start of
    // the whole TLV.
    QCOMPARE(StringToBytes(f.ecr.TLVData()), whole.left(StringToBytes(f.ecr.TLVData()).size()));

    // Kind 0 asks for the fiscal document itself. ShowTagNumber adds each tag's number in
    // parentheses after its name.
    f.ecr.setRequestDocumentType(0);
    f.ecr.setShowTagNumber(true);
    QCOMPARE(f.ecr.FNGetDocumentAsString(), 0);
    const QStringList withNumbers = f.ecr.StringForPrinting().split(QStringLiteral("\r\n"));
    QCOMPARE(withNumbers.first(), QStringLiteral("Кассовый чек"));
    QVERIFY2(withNumbers.contains(QStringLiteral("Телефон или электронный адрес покупателя (1008): +79990001122")),
             qPrintable(withNumbers.join(QLatin1Char('\n'))));
    QVERIFY(withNumbers.contains(QStringLiteral("Сумма расчета, указанного в чеке (БСО) (1020): 123.45")));
    f.ecr.setShowTagNumber(false);
    QCOMPARE(f.ecr.FNGetDocumentAsString(), 0);
    const QStringList plain = f.ecr.StringForPrinting().split(QStringLiteral("\r\n"));
    QVERIFY(plain.contains(QStringLiteral("Телефон или электронный адрес покупателя: +79990001122")));
    QVERIFY(!f.ecr.StringForPrinting().contains(QStringLiteral("(1008)")));

    // The print: the same lines, those longer than the paper's line wrapped,
    // then the cut.
    f.device->ClearPaper();
    QCOMPARE(f.ecr.FNPrintDocument(), 0);
    QStringList printed;
    for (const TEmuPaperLine &line : f.device->Paper())
        printed.append(line.text);
    // Spaces are removed before comparing, so wrapping and padding on the paper do not matter,
    // only the text and its order.
    QCOMPARE(printed.join(QString()).remove(QLatin1Char(' ')), plain.join(QString()).remove(QLatin1Char(' ')));
    QCOMPARE(f.device->Cuts().size(), 1);
}

void TstEmuFiscal::unknownDocumentOrKind_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("code");
    // Numbers 99 and 0 match no archive document. Kind 2 is not modelled and fails on document 1
    // even though that document exists.
    for (Method m : {Method::FNGetDocumentAsString, Method::FNPrintDocument}) {
        QTest::addRow("%s, unknown number", qPrintable(MethodName(m))) << int(m) << 0 << 99 << int(emu::FsNoData);
        QTest::addRow("%s, number 0", qPrintable(MethodName(m))) << int(m) << 0 << 0 << int(emu::FsNoData);
        // The method is stored as an int because the data column is an int column. It is cast back
        // to Method before the call.
        QTest::addRow("%s, unmodelled kind", qPrintable(MethodName(m))) << int(m) << 2 << 1 << int(emu::ResNotSupported);
    }
    for (Method m : {Method::FNRequestFiscalDocumentTLV, Method::FNReadFiscalDocumentTLV, Method::FNGetOFDTicketByDocNumber,
                     Method::FNPrintOperatorConfirm})
        QTest::addRow("%s, unknown number", qPrintable(MethodName(m))) << int(m) << 0 << 99 << int(emu::FsNoData);
}

void TstEmuFiscal::unknownDocumentOrKind()
{
    QFETCH(int, method);
    QFETCH(int, kind);
    QFETCH(int, number);
    QFETCH(int, code);
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    f.ecr.setRequestDocumentType(kind);
    f.ecr.setRegistrationNumber(1);
    f.ecr.setDocumentNumber(number);
    f.ecr.setStringForPrinting(QStringLiteral("before"));
    // StringForPrinting is seeded beforehand, so a failed call is shown to leave it and the paper
    // untouched.
    QCOMPARE(f.ecr.Backend()->Call(Method(method)), code);
    QCOMPARE(f.ecr.StringForPrinting(), QStringLiteral("before"));
    QVERIFY(f.device->Paper().isEmpty());
}

// The simulated operator: tickets for what it confirmed, the count of the
// rest; an operator answering an error confirms nothing and the device logs
// it once; the log and the answer are kept in the exchange table.
void TstEmuFiscal::ticketsAndExchangeLog()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    f.device->ClearPaper();
    FNow = kNow.addSecs(3600);
    // FNGetUnconfirmedDocCount puts the unconfirmed count in DocumentCount. Four remain because
    // the preset suspends the exchange.
    QCOMPARE(f.ecr.FNGetUnconfirmedDocCount(), 0);
    QCOMPARE(f.ecr.DocumentCount(), 4);
    const auto ticket = [&f](int number) {
        f.ecr.setDocumentNumber(number);
        f.ecr.setFiscalSignOFD(QString());
        return f.ecr.FNGetOFDTicketByDocNumber();
    };
    // Document 6 is the first unconfirmed one, so it has no ticket and nothing prints for it.
    QCOMPARE(ticket(6), int(emu::FsNoData));
    QCOMPARE(f.ecr.FiscalSignOFD(), QString());
    f.ecr.setDocumentNumber(6);
    QCOMPARE(f.ecr.FNPrintOperatorConfirm(), int(emu::FsNoData));
    QVERIFY(f.device->Paper().isEmpty());

    const TEmuFsState fs = f.device->FiscalStorage();
    QCOMPARE(ticket(3), 0);
    QCOMPARE(f.ecr.DocumentNumber(), 3);
    // The ticket time is the document's time plus the operator delay.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(fs.archive[2].time + emu::kOperatorDelayMs);
    QCOMPARE(f.ecr.Date().days + f.ecr.Time().days, ToTDateTimeForTest(when));
    const QByteArray sign = StringToBytes(f.ecr.FiscalSignOFD());
    // The operator's sign has 18 bytes. It is the same each time for one document and differs
    // between documents.
    QCOMPARE(sign.size(), 18);
    QCOMPARE(ticket(3), 0);
    QCOMPARE(StringToBytes(f.ecr.FiscalSignOFD()), sign);
    QCOMPARE(ticket(4), 0);
    QVERIFY(StringToBytes(f.ecr.FiscalSignOFD()) != sign);

    const auto cell = [&f](int field) { return f.device->Cell(20, 1, field); };
    f.device->SetOperatorError(3);
    f.device->SetOperatorExchangeSuspended(false);
    // With an operator error, repeated polls confirm nothing and the count stays at four.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(f.ecr.FNGetUnconfirmedDocCount(), 0);
        QCOMPARE(f.ecr.DocumentCount(), 4);
    }
    QCOMPARE(cell(6).toInt(), 1);
    QCOMPARE(cell(7).toInt(), 3);
    QCOMPARE(cell(3).toInt(), 4);
    QCOMPARE(cell(4).toInt(), 6);
    // The log time is the FNow set one hour past kNow. The line names the first unconfirmed
    // document and the error code.
    QCOMPARE(cell(8).toString(), QStringLiteral("05.03.26 15:07:09 ФД 6: ОФД ответил ошибкой 3"));
    // The second poll did not add another line for the same error.
    QCOMPARE(cell(9).toString(), QString());   // logged once
    QCOMPARE(ticket(6), int(emu::FsNoData));

    f.device->SetOperatorError(0);
    QCOMPARE(f.ecr.FNGetUnconfirmedDocCount(), 0);
    QCOMPARE(f.ecr.DocumentCount(), 0);
    QCOMPARE(cell(6).toInt(), 0);
    QCOMPARE(cell(7).toInt(), 0);
    QCOMPARE(cell(3).toInt(), 0);
    // Clearing the error confirms documents 6 to 9, and each confirmation adds a line after the
    // error line. So field 12 holds document 9.
    QVERIFY(cell(12).toString().endsWith(QStringLiteral("ФД 9: квитанция ОФД получена")));
    QCOMPARE(ticket(6), 0);
    QCOMPARE(f.ecr.FNGetInfoExchangeStatus(), 0);
    QCOMPARE(f.ecr.MessageCount(), 0);
    QCOMPARE(f.ecr.Date().days, 0.0);
    QCOMPARE(f.ecr.Time().days, 0.0);

    // Twelve more confirmations: the log keeps the newest ten lines.
    f.device->Modify([](TEmuState &s) {
        for (int i = 0; i < 12; ++i)
            emu::FsAddDocument(s, emu::FsDocShiftOpen, kNow.addSecs(3600), {});
    });
    // The clock moves ten seconds past the new documents' time so they can be confirmed on the
    // next poll.
    FNow = FNow.addSecs(10);
    QCOMPARE(f.ecr.FNGetUnconfirmedDocCount(), 0);
    QVERIFY(cell(8).toString().endsWith(QStringLiteral("ФД 12: квитанция ОФД получена")));
    QVERIFY(cell(17).toString().endsWith(QStringLiteral("ФД 21: квитанция ОФД получена")));

    f.ecr.setDocumentNumber(6);
    // Document 6 now has a ticket, so its confirmation prints, starting with the heading line.
    QCOMPARE(f.ecr.FNPrintOperatorConfirm(), 0);
    QCOMPARE(f.device->Paper().first().text, QStringLiteral("ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА"));
}

// FinishDocument feeds the paper past the cutter and cuts where the model can.
void TstEmuFiscal::finishDocumentFeedsAndCuts()
{
    for (TEmuModel model : {TEmuModel::Classic, TEmuModel::CashCore}) {
        TEmuFixture f;
        f.device->SetModel(model);
        QCOMPARE(f.ecr.FinishDocument(), 0);
        // Each model feeds four paper lines, but only the Classic model records a cut.
        QCOMPARE(f.device->Paper().size(), 4);
        QCOMPARE(f.device->Cuts().size(), model == TEmuModel::Classic ? 1 : 0);
    }
}

QTEST_MAIN(TstEmuFiscal)
#include "tst_emufiscal.moc"
