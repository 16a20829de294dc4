// Control values kept in the settings store.

#include "Errors.h"
#include "RadioGroup.h"
#include "untControlParams.h"
#include "untControls.h"
#include "untRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Every test writes under this one key. init() gives each test function a new settings file, so
// the key starts empty each time.
const QString kKey = QStringLiteral("\\SOFTWARE\\QZ\\Tests\\Travon\\A4\\Param");

// Creates a T as a child of parent, names it, and appends it to parent's layout if parent has one.
// The name "" makes an unnamed widget, which shows up as an empty segment in stored value names,
// as in "fmTest.pnlFields..seValue".
template <typename T> T *Add(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    if (parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

// A window with one control of every stored kind on an unnamed sheet, a
// layout-only splitter, and the controls that are never stored.
struct TFixture {
    // root owns every widget of the fixture through Qt parenting. The pointer fields below do not
    // own what they point to.
    QWidget root;
    QSpinBox *seValue;
    QLineEdit *edtText;
    QPlainTextEdit *mmMemo;
    QTextEdit *mmRich;
    QComboBox *cbList;
    QCheckBox *chkFlag;
    QRadioButton *rbOne, *rbTwo;
    TRadioGroup *rgMode;
    QDateTimeEdit *dtpWhen;
    QDateEdit *dtpDate;
    QTimeEdit *dtpTime;
    QCheckBox *chkSide;
    QLineEdit *edtReadOnly, *edtSecret, *edtKept;

    TFixture()
    {
        root.setObjectName(QStringLiteral("fmTest"));
        new QVBoxLayout(&root);
        auto *pnlFields = Add<QWidget>(&root, "pnlFields");
        new QVBoxLayout(pnlFields);
        // This sheet is deliberately unnamed. Its empty name gives the double dot in the value
        // paths that valueNames expects.
        auto *sheet = Add<QWidget>(pnlFields, "");
        new QVBoxLayout(sheet);
        seValue = Add<QSpinBox>(sheet, "seValue");
        // A QSpinBox's default range is 0 to 99. The wider range lets roundTrip store and load
        // -42.
        seValue->setRange(-1000, 1000);
        edtText = Add<QLineEdit>(sheet, "edtText");
        mmMemo = Add<QPlainTextEdit>(sheet, "mmMemo");
        mmRich = Add<QTextEdit>(sheet, "mmRich");
        cbList = Add<QComboBox>(sheet, "cbList");
        cbList->addItems({"a", "b", "c"});
        chkFlag = Add<QCheckBox>(sheet, "chkFlag");
        rbOne = Add<QRadioButton>(sheet, "rbOne");
        rbTwo = Add<QRadioButton>(sheet, "rbTwo");
        // rbOne starts checked, so loading rbTwo as checked must also uncheck rbOne. roundTrip
        // verifies both buttons.
        rbOne->setChecked(true);
        rgMode = Add<TRadioGroup>(sheet, "rgMode");
        rgMode->SetItems({"x", "y", "z"});
        dtpWhen = Add<QDateTimeEdit>(sheet, "dtpWhen");
        dtpDate = Add<QDateEdit>(sheet, "dtpDate");
        dtpTime = Add<QTimeEdit>(sheet, "dtpTime");
        // Both formats show milliseconds; roundTrip compares the date-time and the time down to
        // the millisecond.
        dtpWhen->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss.zzz"));
        dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss.zzz"));
        edtReadOnly = Add<QLineEdit>(sheet, "edtReadOnly");
        // The read-only edit and the password edit below get no value name on save (see
        // valueNames) and keep their text on load (see neverStoredControlsKeepTheirValues).
        edtReadOnly->setReadOnly(true);
        edtReadOnly->setText(QStringLiteral("shown"));
        edtSecret = Add<QLineEdit>(sheet, "edtSecret");
        edtSecret->setEchoMode(QLineEdit::Password);
        edtSecret->setText(QStringLiteral("1234"));

        auto *splitter = Add<QSplitter>(&root, "Splitter");
        // The layout-only splitter is left out of value paths: chkSide is stored as
        // "fmTest.pnlSide.chkSide", with no "Splitter" segment.
        splitter->setProperty(kLayoutOnlyProperty, true);
        // pnlSide goes in through QSplitter::addWidget rather than Add, because the splitter
        // places its own children.
        auto *pnlSide = new QWidget;
        pnlSide->setObjectName(QStringLiteral("pnlSide"));
        splitter->addWidget(pnlSide);
        chkSide = new QCheckBox(pnlSide);
        chkSide->setObjectName(QStringLiteral("chkSide"));

        auto *pnlKept = Add<QWidget>(&root, "pnlKept");
        // Tagging the panel keeps edtKept, its child, out of both save and load, so edtKept keeps
        // the text "design".
        SetControlTag(pnlKept, NotStoredTag);
        edtKept = new QLineEdit(QStringLiteral("design"), pnlKept);
        edtKept->setObjectName(QStringLiteral("edtKept"));
    }
};

} // namespace

class TstControlParams : public QObject {
    Q_OBJECT

private slots:
    void init();
    void valueNames();
    void roundTrip_data();
    void roundTrip();
    void listIndex_data();
    void listIndex();
    void neverStoredControlsKeepTheirValues();
    void wrongTypeEndsTheLoad();

private:
    // Save opens the key with creation allowed. Load opens it without creation, so loading a key
    // that was never written fails the QVERIFY.
    void Save(TFixture &f)
    {
        TRegistry reg(FFile);
        QVERIFY(reg.OpenKey(kKey, true));
        SaveControlParams(QStringLiteral("fmTest"), &f.root, reg);
    }
    void Load(TFixture &f)
    {
        TRegistry reg(FFile);
        QVERIFY(reg.OpenKey(kKey, false));
        LoadControlParams(QStringLiteral("fmTest"), &f.root, reg);
    }
    // Writes raw values through a caller's lambda, so a test can plant values of a chosen type
    // before loading.
    void Write(const std::function<void(TRegistry &)> &write)
    {
        TRegistry reg(FFile);
        QVERIFY(reg.OpenKey(kKey, true));
        write(reg);
    }

    // The unique_ptr lets init() replace the directory before each test function; the previous
    // directory is deleted with it.
    std::unique_ptr<QTemporaryDir> FDir;
    QString FFile;
};

void TstControlParams::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FFile = FDir->filePath(QStringLiteral("settings.dat"));
}

// One value per stored control, named by its path; nothing of Qt's inner
// widgets, of read-only, masked or tag-1000 controls.
void TstControlParams::valueNames()
{
    TFixture f;
    Save(f);
    TRegistry reg(FFile);
    QVERIFY(reg.OpenKey(kKey, false));
    QStringList names = reg.GetValueNames();
    names.sort();
    const QString p = QStringLiteral("fmTest.pnlFields..");
    QStringList expected{p + "seValue", p + "edtText", p + "mmMemo",  p + "mmRich",  p + "cbList",
                         p + "chkFlag", p + "rbOne",   p + "rbTwo",   p + "rgMode",  p + "dtpWhen",
                         p + "dtpDate", p + "dtpTime", "fmTest.pnlSide.chkSide"};
    expected.sort();
    QCOMPARE(names, expected);
    // A date-time is stored as an eight-byte binary value, a check box as an integer and a memo as
    // a string.
    QCOMPARE(reg.GetDataType(p + "dtpWhen"), TRegDataType::Binary);
    QCOMPARE(reg.ReadBinaryData(p + "dtpWhen").size(), 8);
    QCOMPARE(reg.GetDataType(p + "chkFlag"), TRegDataType::Integer);
    QCOMPARE(reg.GetDataType(p + "mmMemo"), TRegDataType::String);
}

void TstControlParams::roundTrip_data()
{
    QTest::addColumn<int>("textLength");
    QTest::addColumn<int>("storedLength");
    QTest::newRow("empty texts") << 0 << 0;
    QTest::newRow("short texts") << 7 << 7;
    QTest::newRow("4096 characters") << 4096 << 4096;
    // Texts longer than 4096 characters are stored cut to their first 4096. For example, 5000
    // characters load back as text.left(4096).
    QTest::newRow("longer texts are cut") << 5000 << 4096;
}

void TstControlParams::roundTrip()
{
    QFETCH(int, textLength);
    QFETCH(int, storedLength);
    QString text;
    for (int i = 0; i < textLength; ++i)
        text.append(QChar(i % 7 == 6 ? u'\n' : QChar(u'а' + i % 32)));
    // The single-line edit gets the same text with spaces in place of the newlines.
    const QString line = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A leap day with milliseconds, so that the date and the time parts of the binary value both
    // round-trip.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58, 123));

    TFixture saved;
    saved.seValue->setValue(-42);
    saved.edtText->setMaxLength(10000);
    saved.edtText->setText(line);
    saved.mmMemo->setPlainText(text);
    saved.mmRich->setPlainText(text);
    saved.cbList->setCurrentIndex(2);
    saved.chkFlag->setChecked(true);
    saved.rbTwo->setChecked(true);
    saved.rgMode->SetItemIndex(1);
    saved.dtpWhen->setDateTime(when);
    saved.dtpDate->setDate(QDate(1900, 1, 1));
    saved.dtpTime->setTime(QTime(6, 30, 15, 500));
    saved.chkSide->setChecked(true);
    Save(saved);

    TFixture loaded;
    loaded.edtText->setMaxLength(10000);
    Load(loaded);
    QCOMPARE(loaded.seValue->value(), -42);
    QCOMPARE(loaded.edtText->text(), line.left(storedLength));
    QCOMPARE(loaded.mmMemo->toPlainText(), text.left(storedLength));
    QCOMPARE(loaded.mmRich->toPlainText(), text.left(storedLength));
    QCOMPARE(loaded.cbList->currentIndex(), 2);
    QVERIFY(loaded.chkFlag->isChecked());
    QVERIFY(loaded.rbTwo->isChecked());
    QVERIFY(!loaded.rbOne->isChecked());
    QCOMPARE(loaded.rgMode->ItemIndex(), 1);
    QCOMPARE(loaded.dtpWhen->dateTime(), when);
    QCOMPARE(loaded.dtpDate->date(), QDate(1900, 1, 1));
    QCOMPARE(loaded.dtpTime->time(), QTime(6, 30, 15, 500));
    QVERIFY(loaded.chkSide->isChecked());
}

void TstControlParams::listIndex_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    // An index outside 0..2 loads as 0, not as the 1 set before loading. Index 2, the last item,
    // is kept.
    QTest::newRow("beyond the last item") << 3 << 0;
    QTest::newRow("below zero") << -1 << 0;
    QTest::newRow("last item") << 2 << 2;
}

void TstControlParams::listIndex()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    Write([&](TRegistry &reg) { reg.WriteInteger(QStringLiteral("fmTest.pnlFields..cbList"), stored); });
    TFixture f;
    // Set to 1 before loading, so a result of 0 shows that loading replaced the index and did not
    // just leave the default.
    f.cbList->setCurrentIndex(1);
    Load(f);
    QCOMPARE(f.cbList->currentIndex(), shown);
}

void TstControlParams::neverStoredControlsKeepTheirValues()
{
    // Plants values for the read-only edit, the password edit and the edit under the not-stored
    // panel. Loading must apply none of them.
    Write([](TRegistry &reg) {
        reg.WriteString(QStringLiteral("fmTest.pnlFields..edtReadOnly"), QStringLiteral("stored"));
        reg.WriteString(QStringLiteral("fmTest.pnlFields..edtSecret"), QStringLiteral("stored"));
        reg.WriteString(QStringLiteral("fmTest.pnlKept.edtKept"), QStringLiteral("stored"));
    });
    TFixture f;
    Load(f);
    QCOMPARE(f.edtReadOnly->text(), QStringLiteral("shown"));
    QCOMPARE(f.edtSecret->text(), QStringLiteral("1234"));
    QCOMPARE(f.edtKept->text(), QStringLiteral("design"));
}

// The spin box comes first, the memo after the edit whose value has the wrong type.
void TstControlParams::wrongTypeEndsTheLoad()
{
    const QString p = QStringLiteral("fmTest.pnlFields..");
    Write([&](TRegistry &reg) {
        reg.WriteInteger(p + "seValue", 7);
        // edtText is stored as an integer, not a string. Loading must throw at edtText, after
        // seValue was applied and before mmMemo is reached.
        reg.WriteInteger(p + "edtText", 5);
        reg.WriteString(p + "mmMemo", QStringLiteral("later"));
    });
    TFixture f;
    f.edtText->setText(QStringLiteral("before"));
    TRegistry reg(FFile);
    QVERIFY(reg.OpenKey(kKey, false));
    QVERIFY_THROWS_EXCEPTION(ERegistryException, LoadControlParams(QStringLiteral("fmTest"), &f.root, reg));
    QCOMPARE(f.seValue->value(), 7);
    QCOMPARE(f.edtText->text(), QStringLiteral("before"));
    QCOMPARE(f.mmMemo->toPlainText(), QString());

    // A date stored with a length other than eight bytes is a wrong type too.
    Write([&](TRegistry &r) {
        // With edtText's value removed, loading gets past the edit. mmMemo, which comes before
        // dtpWhen, takes "later", and the load then throws at the four-byte date.
        r.DeleteValue(p + "edtText");
        r.WriteBinaryData(p + "dtpWhen", QByteArray(4, '\1'));
    });
    TFixture g;
    TRegistry again(FFile);
    QVERIFY(again.OpenKey(kKey, false));
    QVERIFY_THROWS_EXCEPTION(ERegistryException, LoadControlParams(QStringLiteral("fmTest"), &g.root, again));
    QCOMPARE(g.mmMemo->toPlainText(), QStringLiteral("later"));
}

QTEST_MAIN(TstControlParams)
#include "tst_controlparams.moc"
