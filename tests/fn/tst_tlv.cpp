// The fiscal data formats of the emulated fiscal storage: the TLV encoding of
// each tag type, the tag dictionary's checks, ready TLV data, and the rules of
// receipts that do not depend on a page.

#include "EmuTestSupport.h"
#include "EmuTlv.h"
#include "BinUtils.h"

#include <QTest>

Q_DECLARE_METATYPE(TEmuTag)

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));

TEmuTag Tag(int number, int type, const QVariant &value, QList<TEmuTag> children = {})
{
    return TEmuTag{number, type, value, false, children};
}

QString Hex(const QByteArray &bytes) { return StrToHex(bytes).trimmed(); }

} // namespace

class TstTlv : public QObject {
    Q_OBJECT

private slots:
    void init() { SetDriverClock([] { return kNow; }); }
    void cleanup() { SetDriverClock({}); }

    void encodesEachType_data()
    {
        QTest::addColumn<TEmuTag>("tag");
        QTest::addColumn<QString>("hex");
        QTest::newRow("byte") << Tag(1173, TagByte, 1ULL) << "95 04 01 00 01";
        QTest::newRow("uint16") << Tag(5000, TagUInt16, 258ULL) << "88 13 02 00 02 01";
        QTest::newRow("uint32") << Tag(5001, TagUInt32, 0x01020304ULL) << "89 13 04 00 04 03 02 01";
        QTest::newRow("VLN, as few bytes as needed") << Tag(1082, TagVLN, QStringLiteral("1050"))
                                                     << "3A 04 02 00 1A 04";
        QTest::newRow("FVLN, places first") << Tag(1023, emu::TagFVLNCode, QStringLiteral("1.5"))
                                            << "FF 03 02 00 01 0F";
        QTest::newRow("Unix time") << Tag(1178, TagTime, QVariant::fromValue(TDateTime{45000.0}))
                                   << "9A 04 04 00 80 0A 11 64";
        QTest::newRow("string in code page 866") << Tag(1227, TagString, QStringLiteral("Яд"))
                                                 << "CB 04 02 00 9F A4";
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
        QTest::newRow("length past the end") << "C9 04 05 00 41 42" << 51;
        QTest::newRow("header cut short") << "C9 04 02" << 51;
        QTest::newRow("byte tag of two bytes") << "95 04 02 00 01 00" << 51;
        QTest::newRow("known tag too long") << "CC 04 0D 00 31 32 33 34 35 36 37 38 39 30 31 32 33" << 51;
        QTest::newRow("STLV with a broken child") << "C8 04 04 00 93 04 09 00" << 51;
    }
    void sendTlvRefusesMalformedData()
    {
        QFETCH(QString, hex);
        QFETCH(int, result);
        TEmuFixture f;
        f.ecr.setTLVData(BytesToString(HexToBytes(hex)));
        QCOMPARE(f.ecr.FNSendTLV(), result);
        QCOMPARE(f.device->DocumentTags().size(), result == 0 ? 2 : 0);
    }

    // The dictionary describes a tag and refuses a known tag of another type.
    void dictionaryDescribesAndChecks()
    {
        TEmuFixture f;
        f.ecr.setTagNumber(1226);
        QCOMPARE(f.ecr.FNGetTagDescription(), 0);
        QCOMPARE(f.ecr.TagType(), 7);
        QCOMPARE(f.ecr.TagValueLength(), 12);
        QCOMPARE(f.ecr.TagDescription(), QStringLiteral("ИНН поставщика"));
        f.ecr.setTagNumber(4);
        QCOMPARE(f.ecr.FNGetTagDescription(), 51);

        f.ecr.setTagNumber(1226);
        f.ecr.setTagType(0);
        f.ecr.setTagValueInt(1);
        QCOMPARE(f.ecr.FNSendTag(), 51);                         // a string tag sent as a byte
        f.ecr.setTagType(7);
        f.ecr.setTagValueStr(QStringLiteral("1234567890123"));
        QCOMPARE(f.ecr.FNSendTag(), 51);                         // 13 characters of 12
        f.ecr.setTagValueStr(QStringLiteral("123456789012"));
        QCOMPARE(f.ecr.FNSendTag(), 0);
        QCOMPARE(f.ecr.GetTagAsTLV(), 0);
        QCOMPARE(Hex(StringToBytes(f.ecr.TLVData())), QStringLiteral("CA 04 0C 00 31 32 33 34 35 36 37 38 39 30 31 32"));
    }

    // Fiscal operations refused by the storage's state, with its own errors.
    void receiptRefusedByStorageState_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<qint64>("shiftAgeHours");
        QTest::addColumn<int>("result");
        QTest::newRow("shift opens by itself") << int(TEmuPreset::Registered) << qint64(-1) << 0;
        QTest::newRow("shift of 25 hours") << int(TEmuPreset::ShiftOpen) << qint64(25) << 0x16;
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
                s.shiftOpenedAt = kNow.addSecs(-shiftAgeHours * 3600).toMSecsSinceEpoch();
            });
        const int documentsBefore = int(f.device->FiscalStorage().archive.size());
        f.ecr.setCheckType(1);
        f.ecr.setPrice(Currency::FromRaw(1000000));
        f.ecr.setQuantity(1);
        QCOMPARE(f.ecr.FNOperation(), result);
        const TEmuState s = f.device->State();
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
        QTest::newRow("rounded to kopecks, change") << 333300LL << 0.335 << 200000LL << 0LL << 0 << 88300LL;
        QTest::newRow("exact with two kinds") << 1000000LL << 2.0 << 1500000LL << 500000LL << 0 << 0LL;
        QTest::newRow("short") << 1000000LL << 1.0 << 900000LL << 0LL << 69 << 0LL;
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
        QCOMPARE(f.device->State().receiptItems.isEmpty(), result == 0);
    }
};

QTEST_GUILESS_MAIN(TstTlv)
#include "tst_tlv.moc"
