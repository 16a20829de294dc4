// The emulated device's table dialog: what it lists, what it writes back,
// and what it refuses.

#include "EmuModels.h"
#include "EmuResultCodes.h"
#include "EmuTablesDialog.h"
#include "EmuTestSupport.h"

#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <thread>

// Registers both types as metatypes so they can serve as QTest data columns.
Q_DECLARE_METATYPE(TEmuModel)
Q_DECLARE_METATYPE(QList<TEmuTableEdit>)

namespace {

// Installs a hook for the life of a test and removes it afterwards.
struct THookGuard {
    // The destructor removes the hook even when a failed check returns from the slot early, so the
    // next slot starts without it.
    explicit THookGuard(TEmuTablesDialogHook hook) { SetEmuTablesDialogHook(std::move(hook)); }
    ~THookGuard() { SetEmuTablesDialogHook(nullptr); }
};

QString CellText(const TEmuDevice &device, int table, int row, int field)
{
    // The cell is read as text, the form in which the listing carries values.
    return device.Cell(table, row, field).toString();
}

// Two small tables: a number field (1..99) and a five-byte string field.
QVector<TEmuTableListing> SmallListing()
{
    TEmuTableListing first;
    first.number = 1;
    first.name = QStringLiteral("Первая");
    first.rows = 2;
    // The number field has size 1 and range 1 to 99; the string field has size 5 and no range.
    first.fields = {{QStringLiteral("Число"), false, 1, 1, 99}, {QStringLiteral("Текст"), true, 5, 0, 0}};
    first.values = {{QStringLiteral("1"), QStringLiteral("AB")}, {QStringLiteral("2"), QStringLiteral("CD")}};
    TEmuTableListing second;
    // The second table is number 4 while its index in the dialog is 1, so edits must carry the
    // table number, not the index.
    second.number = 4;
    second.name = QStringLiteral("Вторая");
    second.rows = 1;
    second.fields = {{QStringLiteral("Флаг"), false, 1, 0, 1}};
    second.values = {{QStringLiteral("0")}};
    return {first, second};
}

// Types into a cell as the user would, and commits it.
void TypeInto(TfmEmuTables &dialog, int row, int column, const QString &text)
{
    // setText on an item already in the grid goes through the grid's change notification, the same
    // path as a user's typing, so the dialog checks and records the value.
    dialog.sgFields->item(row, column)->setText(text);
}

} // namespace

class TestEmuTablesDlg : public QObject {
    Q_OBJECT

private slots:
    void listingMatchesDeviceTables_data()
    {
        QTest::addColumn<TEmuModel>("model");
        // CashCore moves tables to other numbers, so the listing must follow the model's own
        // numbering.
        QTest::newRow("classic") << TEmuModel::Classic;
        QTest::newRow("cash core (moved tables)") << TEmuModel::CashCore;
    }
    void listingMatchesDeviceTables()
    {
        QFETCH(TEmuModel, model);
        TEmuFixture f;
        f.device->SetModel(model);
        f.device->ApplyPreset(TEmuPreset::Registered);
        // Row 5, field 2 of table 2 is checked at the end as shown[1].values[4][1], since table 2
        // is listed second and rows and fields count from 0 there.
        f.device->SetCell(2, 5, 2, QStringLiteral("ПЕТРОВ"));
        QVector<TEmuTableListing> shown;
        // Returning false leaves the device unchanged; only the listing is captured.
        THookGuard hook([&](TEmuTablesDialogData &data) {
            shown = data.tables;
            return false;
        });
        QCOMPARE(f.ecr.ShowTablesDlg(), 0);

        const TEmuModelDef &def = ModelDef(model);
        QList<int> numbers;
        for (const TEmuTableListing &t : shown)
            numbers.append(t.number);
        // The listed numbers match the model's table numbers one for one, in the same order.
        QCOMPARE(numbers, emu::TableNumbers(def));
        for (const TEmuTableListing &t : shown) {
            const TEmuTableDef *table = emu::TableDef(def, t.number);
            QVERIFY(table);
            QCOMPARE(t.name, table->name);
            QCOMPARE(t.rows, table->rows);
            QCOMPARE(t.fields.size(), table->fields.size());
            for (int fld = 0; fld < t.fields.size(); ++fld) {
                QCOMPARE(t.fields[fld].name, table->fields[fld].name);
                QCOMPARE(t.fields[fld].isString, table->fields[fld].isString);
                QCOMPARE(t.fields[fld].size, table->fields[fld].size);
                QCOMPARE(t.fields[fld].min, table->fields[fld].min);
                QCOMPARE(t.fields[fld].max, table->fields[fld].max);
            }
            QCOMPARE(t.values.size(), t.rows);
            for (int r = 1; r <= t.rows; ++r)
                for (int fld = 1; fld <= t.fields.size(); ++fld)
                    QCOMPARE(t.values[r - 1].value(fld - 1), CellText(*f.device, t.number, r, fld));
        }
        QCOMPARE(shown[1].values[4][1], QStringLiteral("ПЕТРОВ"));
    }

    // The edits go through the real dialog (never shown): typed into its
    // grid, taken from it, written to the device, read back by ReadTable.
    void editThroughDialogReadsBack()
    {
        TEmuFixture f;
        f.ecr.setTableNumber(2);
        f.ecr.setRowNumber(3);
        f.ecr.setFieldNumber(1);
        THookGuard hook([](TEmuTablesDialogData &data) {
            TfmEmuTables dialog(data.tables);
            // Grid row 0, column 0 is table 1, row 1, field 1.
            TypeInto(dialog, 0, 0, QStringLiteral("7"));            // table 1: cash register number
            dialog.SelectTable(1);
            TypeInto(dialog, 4, 1, QStringLiteral("ИВАНОВА"));      // table 2, row 5: name
            // Grid row 29 is row 30; 4294967295 is refused, so the cell keeps "30" as checked at
            // the end.
            TypeInto(dialog, 29, 0, QStringLiteral("4294967295"));  // out of range: refused
            data.edits = dialog.Edits();
            return true;
        });
        QCOMPARE(f.ecr.ShowTablesDlg(), 0);
        QCOMPARE(f.ecr.ResultCode(), 0);
        // The caller's address is untouched by the dialog's own reads and writes.
        QCOMPARE(f.ecr.TableNumber(), 2);
        QCOMPARE(f.ecr.RowNumber(), 3);
        QCOMPARE(f.ecr.FieldNumber(), 1);

        f.ecr.setTableNumber(1);
        f.ecr.setRowNumber(1);
        f.ecr.setFieldNumber(1);
        QCOMPARE(f.ecr.ReadTable(), 0);
        QCOMPARE(f.ecr.ValueOfFieldInteger(), 7);
        f.ecr.setTableNumber(2);
        f.ecr.setRowNumber(5);
        f.ecr.setFieldNumber(2);
        QCOMPARE(f.ecr.ReadTable(), 0);
        QCOMPARE(f.ecr.ValueOfFieldString(), QStringLiteral("ИВАНОВА"));
        QCOMPARE(CellText(*f.device, 2, 30, 1), QStringLiteral("30"));
    }

    void refusedEditsChangeNothing_data()
    {
        QTest::addColumn<QList<TEmuTableEdit>>("edits");
        QTest::addColumn<int>("password");
        QTest::addColumn<int>("code");
        QTest::newRow("number above max")
            << QList<TEmuTableEdit>{{1, 1, 1, QStringLiteral("100")}} << 30 << 51;
        QTest::newRow("number below min")
            << QList<TEmuTableEdit>{{1, 1, 1, QStringLiteral("0")}} << 30 << 51;
        QTest::newRow("not a number")
            << QList<TEmuTableEdit>{{1, 1, 1, QStringLiteral("1a")}} << 30 << 51;
        QTest::newRow("string longer than the field")
            << QList<TEmuTableEdit>{{2, 1, 2, QString(22, QLatin1Char('X'))}} << 30 << 51;
        QTest::newRow("good edit before a refused one")
            << QList<TEmuTableEdit>{{1, 1, 1, QStringLiteral("9")}, {1, 1, 6, QStringLiteral("6")}} << 30 << 51;
        QTest::newRow("no such row")
            << QList<TEmuTableEdit>{{1, 1, 1, QStringLiteral("9")}, {2, 31, 1, QStringLiteral("1")}} << 30 << 93;
        QTest::newRow("operator may read, not write")
            << QList<TEmuTableEdit>{{1, 1, 1, QStringLiteral("9")}} << 1 << 79;
    }
    void refusedEditsChangeNothing()
    {
        QFETCH(QList<TEmuTableEdit>, edits);
        QFETCH(int, password);
        QFETCH(int, code);
        TEmuFixture f;
        const QByteArray before = f.device->Serialize();
        f.ecr.setPassword(password);
        bool asked = false;
        THookGuard hook([&](TEmuTablesDialogData &data) {
            asked = true;
            data.edits = edits;
            return true;
        });
        QCOMPARE(f.ecr.ShowTablesDlg(), code);
        QVERIFY(asked);
        QCOMPARE(f.ecr.ResultCode(), code);
        QCOMPARE(f.ecr.ResultCodeDescription(), emu::ResultText(code));
        QCOMPARE(f.device->Serialize(), before);
        // Only for 79 does one WriteTable reach the device, which refuses it; the other refused
        // sets are stopped before any write is sent.
        QCOMPARE(f.device->CallCount(Method::WriteTable), code == 79 ? 1 : 0);
    }

    void cancelChangesNothing()
    {
        TEmuFixture f;
        const QByteArray before = f.device->Serialize();
        // Edits filled in but answered with false are dropped: nothing is written and the call
        // still answers 0.
        THookGuard hook([](TEmuTablesDialogData &data) {
            data.edits = {{1, 1, 1, QStringLiteral("9")}};
            return false;
        });
        QCOMPARE(f.ecr.ShowTablesDlg(), 0);
        QCOMPARE(f.device->Serialize(), before);
        QCOMPARE(f.device->CallCount(Method::WriteTable), 0);
    }

    void unreachableDeviceShowsNoDialog()
    {
        TEmuFixture f;
        f.device->SetOnline(false);
        bool asked = false;
        THookGuard hook([&](TEmuTablesDialogData &) { return asked = true; });
        // An offline device answers -1 before the hook is ever called.
        QCOMPARE(f.ecr.ShowTablesDlg(), -1);
        QVERIFY(!asked);
    }

    // Off the GUI thread there is nobody to show the dialog to; it must not
    // pretend to have shown it.
    void workerThreadIsRefused()
    {
        TEmuFixture f;
        int code = 0;
        std::thread worker([&] { code = f.ecr.ShowTablesDlg(); });
        worker.join();
        // Off the GUI thread the call answers 55 without even reading a table's structure from the
        // device.
        QCOMPARE(code, 55);
        QCOMPARE(f.device->CallCount(Method::GetTableStruct), 0);
    }

    // The grid refuses a value the device would refuse, shows the device's
    // text and keeps the cell as it was.
    void gridChecksValues_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("code");
        // Spaces around a number are trimmed: " 42 " is stored as "42".
        QTest::newRow("number in range") << 0 << 0 << " 42 " << "42" << 0;
        QTest::newRow("number above max") << 0 << 0 << "100" << "1" << 51;
        QTest::newRow("empty number") << 1 << 0 << "" << "2" << 51;
        QTest::newRow("string fits") << 0 << 1 << "ABCDE" << "ABCDE" << 0;
        // Five Cyrillic letters take five bytes in the device's one-byte code page, so they fit a
        // five-byte field; "ABCDEF" needs six and is refused.
        QTest::newRow("cyrillic fits in bytes") << 0 << 1 << "АБВГД" << "АБВГД" << 0;
        QTest::newRow("string too long") << 1 << 1 << "ABCDEF" << "CD" << 51;
    }
    void gridChecksValues()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, code);
        TfmEmuTables dialog(SmallListing());
        TypeInto(dialog, row, column, typed);
        QCOMPARE(dialog.sgFields->item(row, column)->text(), shown);
        if (code == 0) {
            QVERIFY(dialog.lblError->text().isEmpty());
            // An accepted value becomes one edit of table 1 with row and field counted from 1,
            // e.g. grid (0, 1) is row 1, field 2.
            QCOMPARE(dialog.Edits(), (QList<TEmuTableEdit>{{1, row + 1, column + 1, shown}}));
        } else {
            // The error label shows the code followed by the device's text for it.
            QCOMPARE(dialog.lblError->text(), QStringLiteral("Ошибка %1: %2").arg(code).arg(emu::ResultText(code)));
            QVERIFY(dialog.Edits().isEmpty());
        }
    }

    void gridKeepsEditsAcrossTables()
    {
        TfmEmuTables dialog(SmallListing());
        TypeInto(dialog, 1, 0, QStringLiteral("50"));
        TypeInto(dialog, 0, 0, QStringLiteral("5"));
        // Typing the device's own value back removes the earlier edit of that cell.
        TypeInto(dialog, 0, 0, QStringLiteral("1"));   // back to the device's value: no edit
        dialog.SelectTable(1);
        QCOMPARE(dialog.sgFields->columnCount(), 1);
        // Table 4's only field holds "0", so "1" is an edit.
        TypeInto(dialog, 0, 0, QStringLiteral("1"));
        dialog.SelectTable(0);
        QCOMPARE(dialog.sgFields->item(1, 0)->text(), QStringLiteral("50"));
        QCOMPARE(dialog.sgFields->item(0, 0)->text(), QStringLiteral("1"));
        // Edits made on different tables all survive switching tables; table 1's edit comes before
        // table 4's.
        QCOMPARE(dialog.Edits(), (QList<TEmuTableEdit>{{1, 2, 1, QStringLiteral("50")}, {4, 1, 1, QStringLiteral("1")}}));
    }
};

// QTEST_MAIN rather than the GUI-less form, since the slots build the dialog's widgets.
QTEST_MAIN(TestEmuTablesDlg)
#include "tst_emutablesdlg.moc"
