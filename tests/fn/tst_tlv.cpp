// The fiscal data formats of the emulated fiscal storage: the TLV encoding of
// each tag type, the tag dictionary's checks, ready TLV data, and the rules of
// receipts that do not depend on a page.

#include "EmuTestSupport.h"
#include "EmuTlv.h"
#include "EmuBytes.h"
#include "EmuFiscalStorage.h"
#include "BinUtils.h"

#include <QTest>

Q_DECLARE_METATYPE(TEmuTag)

namespace {

// Every test runs against this fixed time through the driver clock set in init, so the hourly
// report below has a known hour (14:00-15:00) and the shift age is counted from a known moment.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));

// Builds a tag with the fourth field always false and no children unless some are given; the
// tables and checks below use it to state expected tags briefly.
TEmuTag Tag(int number, int type, const QVariant &value, QList<TEmuTag> children = {})
{
    return TEmuTag{number, type, value, false, children};
}

// Trimmed so the result compares directly with the space-separated hex strings of the tables.
QString Hex(const QByteArray &bytes) { return StrToHex(bytes).trimmed(); }

// Opens a document in the storage for the tags: the report on changed
// registration data of a registered register.
void OpenDocument(TEmuFixture &f)
{
    // A registered register with report type 2 lets FNBeginRegistrationReport open a document, and
    // tags are only accepted while one is open.
    f.device->ApplyPreset(TEmuPreset::Registered);
    f.ecr.setReportTypeInt(2);
    QCOMPARE(f.ecr.FNBeginRegistrationReport(), 0);
}

// STLV tags 1084 nested `levels` deep around one string tag.
QByteArray NestedStlv(int levels)
{
    // The innermost tag is 5 bytes: a 4-byte header and the one byte of "A".
    QByteArray data = emu::EncodeTag(Tag(1085, TagString, QStringLiteral("A")));
    for (int i = 0; i < levels; ++i)
        data = emu::LittleEndian(1084, 2) + emu::LittleEndian(quint64(data.size()), 2) + data;
    return data;
}

// A line of the paper that starts with the name and ends with the value.
bool Printed(const QList<TEmuPaperLine> &paper, const QString &name, const QString &value)
{
    // The space after the name and before the value keeps a name such as "КАССИР 1" from matching
    // a line for "КАССИР 10", and a value from matching the tail of a longer number.
    for (const TEmuPaperLine &line : paper)
        if (line.text.startsWith(name + QLatin1Char(' ')) && line.text.endsWith(QLatin1Char(' ') + value))
            return true;
    return false;
}

} // namespace

class TstTlv : public QObject {
    Q_OBJECT

private slots:
    // The clock is replaced before each test and cleared after it, so no test leaves the fixed
    // time to the next.
    void init() { SetDriverClock([] { return kNow; }); }
    void cleanup() { SetDriverClock({}); }

    // Each row gives a tag and its full encoding: 2-byte tag number and 2-byte length, both
    // little-endian, then the value.
    void encodesEachType_data()
    {
        QTest::addColumn<TEmuTag>("tag");
        QTest::addColumn<QString>("hex");
        // 1173 is 0x0495, so the header is "95 04" and the length is "01 00".
        QTest::newRow("byte") << Tag(1173, TagByte, 1ULL) << "95 04 01 00 01";
        // 258 is 0x0102, written low byte first as "02 01".
        QTest::newRow("uint16") << Tag(5000, TagUInt16, 258ULL) << "88 13 02 00 02 01";
        QTest::newRow("uint32") << Tag(5001, TagUInt32, 0x01020304ULL) << "89 13 04 00 04 03 02 01";
        // 1050 is 0x041A; a VLN value uses only the two bytes it needs, so the length is 2.
        QTest::newRow("VLN, as few bytes as needed") << Tag(1082, TagVLN, QStringLiteral("1050"))
                                                     << "3A 04 02 00 1A 04";
        // The first value byte holds the count of decimal places (1), and the rest holds the
        // digits as a whole number: 15 is 0x0F.
        QTest::newRow("FVLN, places first") << Tag(1023, emu::TagFVLNCode, QStringLiteral("1.5"))
                                            << "FF 03 02 00 01 0F";
        QTest::newRow("Unix time") << Tag(1178, TagTime, QVariant::fromValue(TDateTime{45000.0}))
                                   << "9A 04 04 00 80 0A 11 64";
        // Strings are stored in code page 866, one byte per character, so two Cyrillic letters
        // give a length of 2.
        QTest::newRow("string in code page 866") << Tag(1227, TagString, QStringLiteral("Яд"))
                                                 << "CB 04 02 00 9F A4";
        // The STLV value is its children's encodings one after another: 5 + 6 = 11 bytes, so the
        // length is 0x0B.
        QTest::newRow("STLV of its children")
            << Tag(1224, TagSTLV, {}, {Tag(1171, TagString, QStringLiteral("1")), Tag(1225, TagString, QStringLiteral("AB"))})
            << "C8 04 0B 00 93 04 01 00 31 C9 04 02 00 41 42";
    }
    void encodesEachType()
    {
        QFETCH(TEmuTag, tag);
        QFETCH(QString, hex);
        const QByteArray tlv = emu::EncodeTag(tag);
        QCOMPARE(Hex(tlv), hex);
        // Decoding the encoding must give back exactly one tag, and re-encoding that tag must give
        // the same bytes, so the decoder keeps the type and value that the encoder wrote.
        const std::optional<QList<TEmuTag>> back = emu::DecodeTags(tlv);
        QVERIFY(back);
        QCOMPARE(back->size(), 1);
        QCOMPARE(emu::EncodeTag(back->first()), tlv);
    }

    // Ready TLV data goes to the document whole, or not at all.
    void sendTlvRefusesMalformedData_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<int>("result");
        QTest::newRow("two tags") << "C9 04 02 00 41 42 95 04 01 00 00" << 0;
        QTest::newRow("empty") << "" << 51;
        // The header announces 5 bytes, but only 2 follow.
        QTest::newRow("length past the end") << "C9 04 05 00 41 42" << 51;
        QTest::newRow("header cut short") << "C9 04 02" << 51;
        // The dictionary gives a byte tag a one-byte value, so a 2-byte value is refused although
        // the framing itself is sound.
        QTest::newRow("byte tag of two bytes") << "95 04 02 00 01 00" << 51;
        QTest::newRow("known tag too long") << "CC 04 0D 00 31 32 33 34 35 36 37 38 39 30 31 32 33" << 51;
        // The child claims 9 bytes inside an STLV whose own length is only 4, so the whole STLV is
        // refused.
        QTest::newRow("STLV with a broken child") << "C8 04 04 00 93 04 09 00" << 51;
        QTest::newRow("STLV nested at the limit") << Hex(NestedStlv(emu::kMaxStlvDepth) + NestedStlv(1)) << 0;
        QTest::newRow("STLV nested past the limit") << Hex(NestedStlv(emu::kMaxStlvDepth + 1)) << 51;
    }
    void sendTlvRefusesMalformedData()
    {
        QFETCH(QString, hex);
        QFETCH(int, result);
        TEmuFixture f;
        OpenDocument(f);
        // The hex is turned into bytes, and the bytes into the string form that the TLVData
        // property takes.
        f.ecr.setTLVData(BytesToString(HexToBytes(hex)));
        QCOMPARE(f.ecr.FNSendTLV(), result);
        // A success always stores both tags of its row, and a refusal stores none, so data is
        // never taken in part.
        QCOMPARE(f.device->DocumentTags().size(), result == 0 ? 2 : 0);
    }

    // The dictionary describes a tag and refuses a known tag of another type.
    void dictionaryDescribesAndChecks()
    {
        TEmuFixture f;
        // Tag 1226 is described as type 7 (string) with a value length of 12, and the following
        // send checks use those two facts.
        f.ecr.setTagNumber(1226);
        QCOMPARE(f.ecr.FNGetTagDescription(), 0);
        QCOMPARE(f.ecr.TagType(), 7);
        QCOMPARE(f.ecr.TagValueLength(), 12);
        QCOMPARE(f.ecr.TagDescription(), QStringLiteral("ИНН поставщика"));
        // Tag 4 is not in the dictionary, so no description is found.
        f.ecr.setTagNumber(4);
        QCOMPARE(f.ecr.FNGetTagDescription(), 51);

        f.ecr.setTagNumber(1226);
        // The type is 0 and the value is numeric, while the dictionary says string, so the send is
        // refused even though the value itself is fine.
        f.ecr.setTagType(0);
        f.ecr.setTagValueInt(1);
        QCOMPARE(f.ecr.FNSendTag(), 51);                         // a string tag sent as a byte
        f.ecr.setTagType(7);
        f.ecr.setTagValueStr(QStringLiteral("1234567890123"));
        QCOMPARE(f.ecr.FNSendTag(), 51);                         // 13 characters of 12
        f.ecr.setTagValueStr(QStringLiteral("123456789012"));
        // GetTagAsTLV encodes the current tag properties without sending them: "CA 04" is 1226,
        // and 0x0C is the 12 bytes of the digits.
        QCOMPARE(f.ecr.GetTagAsTLV(), 0);
        QCOMPARE(Hex(StringToBytes(f.ecr.TLVData())), QStringLiteral("CA 04 0C 00 31 32 33 34 35 36 37 38 39 30 31 32"));
        // TLVDataHex carries the same bytes as TLVData, written as hex without spaces.
        QCOMPARE(f.ecr.TLVDataHex(), QStringLiteral("CA040C00313233343536373839303132"));
    }

    // A deep chain of STLV tags is refused at the limit, without decoding
    // (or copying) the levels below it.
    void decodingBoundsTheNesting()
    {
        // Exactly kMaxStlvDepth levels decode, and one more level is refused.
        QVERIFY(emu::DecodeTags(NestedStlv(emu::kMaxStlvDepth)));
        QVERIFY(!emu::DecodeTags(NestedStlv(emu::kMaxStlvDepth + 1)));
        // 16382 levels come to 5 + 4·16382 = 65533 bytes, so every length field still fits in 2
        // bytes and the chain is well formed; the decoder must refuse it for depth alone.
        const QByteArray deepest = NestedStlv(16382);
        QVERIFY(deepest.size() <= 0xFFFF + 4);
        QVERIFY(!emu::DecodeTags(deepest));
        // Two levels are followed down through children to the string tag at the bottom.
        const std::optional<QList<TEmuTag>> tags = emu::DecodeTags(NestedStlv(2));
        QVERIFY(tags);
        QCOMPARE(tags->first().children.first().children.first().value.toString(), QStringLiteral("A"));
    }

    // Tags go to the document open in the storage; with none open every way
    // of sending them is refused with the storage's error and keeps nothing,
    // so nothing lands in the next document.
    void tagsNeedAnOpenDocument_data()
    {
        QTest::addColumn<int>("method");
        QTest::newRow("FNSendTag") << int(Method::FNSendTag);
        QTest::newRow("FNSendTagOperation") << int(Method::FNSendTagOperation);
        QTest::newRow("FNSendSTLVTag") << int(Method::FNSendSTLVTag);
        QTest::newRow("FNSendSTLVTagOperation") << int(Method::FNSendSTLVTagOperation);
        QTest::newRow("FNSendTLV") << int(Method::FNSendTLV);
        QTest::newRow("FNSendTLVOperation") << int(Method::FNSendTLVOperation);
    }
    void tagsNeedAnOpenDocument()
    {
        QFETCH(int, method);
        // No document is open in either preset: the New one is not registered, and the Registered
        // one has nothing begun.
        for (const TEmuPreset preset : {TEmuPreset::New, TEmuPreset::Registered}) {
            TEmuFixture f;
            f.device->ApplyPreset(preset);
            f.ecr.setTagNumber(1008);
            f.ecr.setTagType(7);
            f.ecr.setTagValueStr(QStringLiteral("buyer@example.test"));
            // Both the tag properties and ready TLV data are filled in, so each method in the
            // table has something to send.
            f.ecr.setTLVData(BytesToString(emu::EncodeTag(Tag(1008, TagString, QStringLiteral("buyer@example.test")))));
            // The STLV methods need an STLV tag 1224 that has been started and has child 1171
            // added; building it is accepted without a document, and only the send is refused.
            if (Method(method) == Method::FNSendSTLVTag || Method(method) == Method::FNSendSTLVTagOperation) {
                f.ecr.setTagNumber(1224);
                QCOMPARE(f.ecr.FNBeginSTLVTag(), 0);
                f.ecr.setTagNumber(1171);
                QCOMPARE(f.ecr.FNAddTag(), 0);
                f.ecr.setTagNumber(1224);
            }
            // Each method is called through the backend by its Method value, and each must return
            // the storage's wrong-state error.
            QCOMPARE(f.ecr.Backend()->Call(Method(method)), int(emu::FsWrongState));
            QVERIFY(f.device->DocumentTags().isEmpty());
            // Opening a session makes a new document; for the Registered preset its archive entry
            // must carry none of the refused tags.
            QCOMPARE(f.ecr.OpenSession(), 0);
            if (preset == TEmuPreset::Registered)
                QVERIFY(f.device->FiscalStorage().archive.last().tags.isEmpty());
        }
    }

    // A VLN tag takes the value property set last: the bytes of TagValueBin
    // set after a TagValueVLN of an earlier call, and the other way round.
    void vlnTakesTheValueSetLast()
    {
        TEmuFixture f;
        OpenDocument(f);
        // The VLN value is set before the tag number and type, and the binary value is set after
        // them, so the binary value is the one set last.
        f.ecr.setTagValueVLN(QStringLiteral("1050"));
        f.ecr.setTagNumber(1082);
        f.ecr.setTagType(3);
        f.ecr.setTagValueBin(BytesToString(QByteArray::fromHex("0201")));
        f.ecr.setTagValueLength(2);
        QCOMPARE(f.ecr.FNSendTag(), 0);
        QCOMPARE(f.ecr.GetTagAsTLV(), 0);
        QCOMPARE(f.ecr.TLVDataHex(), QStringLiteral("3A0402000201"));
        // Setting the VLN again makes it the last value set, so this send carries 1050.
        f.ecr.setTagValueVLN(QStringLiteral("1050"));
        QCOMPARE(f.ecr.FNSendTag(), 0);
        // An empty binary value set last gives no bytes, and that send is refused and kept out of
        // the document, which therefore holds 2 tags.
        f.ecr.setTagValueBin(QString());
        QCOMPARE(f.ecr.FNSendTag(), 51);                         // no bytes given
        const QList<TEmuTag> tags = f.device->DocumentTags();
        QCOMPARE(tags.size(), 2);
        QCOMPARE(tags[0].value.toString(), QStringLiteral("258"));
        QCOMPARE(tags[1].value.toString(), QStringLiteral("1050"));
    }

    // The storage reports the receipt open in it; cancelling the storage's
    // document, resetting the device or the administrator's cancel drop the
    // receipt, its items and its tags together.
    void openReceiptIsTheCurrentDocument_data()
    {
        QTest::addColumn<bool>("correction");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("cancel");
        // Current document codes: 0x04 for an open receipt and 0x14 for an open correction
        // receipt.
        QTest::newRow("receipt, storage cancel") << false << 0x04 << int(Method::FNCancelDocument);
        QTest::newRow("correction, storage cancel") << true << 0x14 << int(Method::FNCancelDocument);
        QTest::newRow("receipt, device reset") << false << 0x04 << int(Method::ResetECR);
        QTest::newRow("receipt, administrator") << false << 0x04 << int(Method::SysAdminCancelCheck);
    }
    void openReceiptIsTheCurrentDocument()
    {
        QFETCH(bool, correction);
        QFETCH(int, current);
        QFETCH(int, cancel);
        TEmuFixture f;
        f.device->ApplyPreset(TEmuPreset::ShiftOpen);
        f.ecr.setCheckType(0);
        QCOMPARE(correction ? f.ecr.FNOpenCheckCorrection() : f.ecr.OpenCheck(), 0);
        QCOMPARE(f.ecr.FNGetStatus(), 0);
        QCOMPARE(f.ecr.FNCurrentDocument(), current);
        f.ecr.setReportTypeInt(2);
        // A registration report cannot begin while the receipt is the storage's open document.
        QCOMPARE(f.ecr.FNBeginRegistrationReport(), int(emu::FsWrongState));
        f.ecr.setCheckType(1);
        // Currency raw values carry four decimal places: 10000 is 1.00, as the report sums below
        // show.
        f.ecr.setPrice(Currency::FromRaw(10000));
        f.ecr.setQuantity(1);
        QCOMPARE(f.ecr.FNOperation(), 0);
        f.ecr.setTagNumber(1008);
        f.ecr.setTagType(7);
        f.ecr.setTagValueStr(QStringLiteral("buyer@example.test"));
        QCOMPARE(f.ecr.FNSendTag(), 0);
        // The cancel method comes from the row; afterwards the storage reports no current
        // document, and the item, the tag and the receipt type are all gone while the shift stays
        // open.
        QCOMPARE(f.ecr.Backend()->Call(Method(cancel)), 0);
        QCOMPARE(f.ecr.FNGetStatus(), 0);
        QCOMPARE(f.ecr.FNCurrentDocument(), 0);
        const TEmuState s = f.device->State();
        QCOMPARE(s.mode, int(ModeShiftOpen));
        QCOMPARE(s.receiptType, 0);
        QVERIFY(s.receiptItems.isEmpty());
        QVERIFY(s.documentTags.isEmpty());
        // Each way of cancelling ends with the same line on the paper.
        QCOMPARE(f.device->Paper().last().text, QStringLiteral("ЧЕК АННУЛИРОВАН"));
        // The next receipt starts empty.
        f.ecr.setCheckType(0);
        QCOMPARE(f.ecr.OpenCheck(), 0);
        QCOMPARE(f.ecr.CheckSubTotal(), 0);
        // A fresh receipt has a zero subtotal, so nothing of the cancelled one is carried over.
        QCOMPARE(f.ecr.Summ1().raw, qint64(0));
    }

    // The tax, cashier and hourly reports print the sales of the shift; the
    // Z report starts them again from zero.
    void shiftReportsPrintTheSales()
    {
        TEmuFixture f;
        f.device->ApplyPreset(TEmuPreset::ShiftOpen);
        const struct {
            int password;
            int tax;
            qint64 price;
        } items[] = {{1, 1, 1000000}, {1, 2, 505000}, {30, 1, 250000}};
        for (const auto &item : items) {
            f.ecr.setPassword(item.password);
            f.ecr.setCheckType(1);
            f.ecr.setTax1(item.tax);
            f.ecr.setPrice(Currency::FromRaw(item.price));
            f.ecr.setQuantity(1);
            QCOMPARE(f.ecr.FNOperation(), 0);
            f.ecr.setSumm1(Currency::FromRaw(item.price));
            f.ecr.setTaxType(1);
            QCOMPARE(f.ecr.FNCloseCheckEx(), 0);
        }
        // A return is no sale; a cancelled receipt counts nothing.
        f.ecr.setCheckType(2);
        f.ecr.setTax1(1);
        QCOMPARE(f.ecr.FNOperation(), 0);
        QCOMPARE(f.ecr.FNCloseCheckEx(), 0);
        f.ecr.setCheckType(1);
        QCOMPARE(f.ecr.FNOperation(), 0);
        QCOMPARE(f.ecr.SysAdminCancelCheck(), 0);
        // The paper is cleared so only the three reports are searched.
        f.device->ClearPaper();
        QCOMPARE(f.ecr.PrintTaxReport(), 0);
        QCOMPARE(f.ecr.PrintCashierReport(), 0);
        QCOMPARE(f.ecr.PrintHourlyReport(), 0);
        const QList<TEmuPaperLine> paper = f.device->Paper();
        // Tax 1 sales are 100.00 + 25.00 = 125.00 and tax 2 sales are 50.50; a tax with no sales
        // still prints 0.00.
        QVERIFY(Printed(paper, QStringLiteral("НДС 22%"), QStringLiteral("125.00")));
        QVERIFY(Printed(paper, QStringLiteral("НДС 10%"), QStringLiteral("50.50")));
        QVERIFY(Printed(paper, QStringLiteral("НДС 0%"), QStringLiteral("0.00")));
        // Cashier 1 has 100.00 + 50.50 = 150.50, cashier 2 has none, and password 30 prints as the
        // system administrator with 25.00.
        QVERIFY(Printed(paper, QStringLiteral("КАССИР 1"), QStringLiteral("150.50")));
        QVERIFY(Printed(paper, QStringLiteral("КАССИР 2"), QStringLiteral("0.00")));
        QVERIFY(Printed(paper, QStringLiteral("СИС. АДМИНИСТРАТОР"), QStringLiteral("25.00")));
        // All three sales fall in the hour of the fixed clock (14:07): 100.00 + 50.50 + 25.00 =
        // 175.50; the hour before it prints 0.00.
        QVERIFY(Printed(paper, QStringLiteral("14:00-15:00"), QStringLiteral("175.50")));
        QVERIFY(Printed(paper, QStringLiteral("13:00-14:00"), QStringLiteral("0.00")));

        // The Z report clears the shift totals, so the tax report that follows shows 0.00.
        QCOMPARE(f.ecr.PrintReportWithCleaning(), 0);
        f.device->ClearPaper();
        QCOMPARE(f.ecr.PrintTaxReport(), 0);
        QVERIFY(Printed(f.device->Paper(), QStringLiteral("НДС 22%"), QStringLiteral("0.00")));
    }

    // Fiscal operations refused by the storage's state, with its own errors.
    void receiptRefusedByStorageState_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<qint64>("shiftAgeHours");
        QTest::addColumn<int>("result");
        QTest::newRow("shift opens by itself") << int(TEmuPreset::Registered) << qint64(-1) << 0;
        // A shift opened 25 hours before the fixed clock is refused with the storage's 0x16.
        QTest::newRow("shift of 25 hours") << int(TEmuPreset::ShiftOpen) << qint64(25) << 0x16;
        // A closed archive and an unregistered storage both refuse with 2.
        QTest::newRow("archive closed") << int(TEmuPreset::FsArchiveClosed) << qint64(-1) << 2;
        QTest::newRow("not registered") << int(TEmuPreset::New) << qint64(-1) << 2;
    }
    void receiptRefusedByStorageState()
    {
        QFETCH(int, preset);
        QFETCH(qint64, shiftAgeHours);
        QFETCH(int, result);
        TEmuFixture f;
        f.device->ApplyPreset(TEmuPreset(preset));
        if (shiftAgeHours >= 0)
            f.device->Modify([&](TEmuState &s) {
                // The shift's opening time is moved back by the given hours, in milliseconds since
                // the epoch, relative to the fixed clock.
                s.shiftOpenedAt = kNow.addSecs(-shiftAgeHours * 3600).toMSecsSinceEpoch();
            });
        const int documentsBefore = int(f.device->FiscalStorage().archive.size());
        f.ecr.setCheckType(1);
        f.ecr.setPrice(Currency::FromRaw(1000000));
        f.ecr.setQuantity(1);
        QCOMPARE(f.ecr.FNOperation(), result);
        const TEmuState s = f.device->State();
        // A refused operation leaves no item in the receipt.
        QCOMPARE(s.receiptItems.size(), result == 0 ? 1 : 0);
        // The automatic shift opening is a document of its own.
        QCOMPARE(int(s.fs.archive.size()), documentsBefore + (result == 0 ? 1 : 0));
        if (result == 0)
            QCOMPARE(s.fs.archive.last().type, 2);
    }

    // Amounts: price times quantity rounded to kopecks, or the amount given;
    // the payments must cover the total; change comes out of cash only.
    void itemAmountsAndPayments_data()
    {
        QTest::addColumn<qint64>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<qint64>("cash");
        QTest::addColumn<qint64>("cashless");
        QTest::addColumn<int>("result");
        QTest::addColumn<qint64>("change");
        // 33.33 × 0.335 = 11.16555, rounded to 11.17; 20.00 in cash leaves 8.83 in change (raw
        // 88300).
        QTest::newRow("rounded to kopecks, change") << 333300LL << 0.335 << 200000LL << 0LL << 0 << 88300LL;
        // 100.00 × 2 = 200.00, paid exactly by 150.00 in cash and 50.00 cashless.
        QTest::newRow("exact with two kinds") << 1000000LL << 2.0 << 1500000LL << 500000LL << 0 << 0LL;
        // 90.00 does not cover 100.00, so the close fails with 69.
        QTest::newRow("short") << 1000000LL << 1.0 << 900000LL << 0LL << 69 << 0LL;
        // Change is given only from cash, so 110.00 cashless over a 100.00 total is refused with
        // 51.
        QTest::newRow("cashless beyond the total") << 1000000LL << 1.0 << 0LL << 1100000LL << 51 << 0LL;
    }
    void itemAmountsAndPayments()
    {
        QFETCH(qint64, price);
        QFETCH(double, quantity);
        QFETCH(qint64, cash);
        QFETCH(qint64, cashless);
        QFETCH(int, result);
        QFETCH(qint64, change);
        TEmuFixture f;
        f.device->ApplyPreset(TEmuPreset::ShiftOpen);
        f.ecr.setCheckType(1);
        f.ecr.setPrice(Currency::FromRaw(price));
        f.ecr.setQuantity(quantity);
        QCOMPARE(f.ecr.FNOperation(), 0);
        f.ecr.setSumm1(Currency::FromRaw(cash));
        f.ecr.setSumm2(Currency::FromRaw(cashless));
        f.ecr.setTaxType(1);
        QCOMPARE(f.ecr.FNCloseCheckEx(), result);
        if (result == 0)
            QCOMPARE(f.ecr.Change().raw, change);
        // A successful close empties the receipt; a refused one leaves the receipt open with its
        // item.
        QCOMPARE(f.device->State().receiptItems.isEmpty(), result == 0);
    }
};

QTEST_GUILESS_MAIN(TstTlv)
#include "tst_tlv.moc"
