#pragma once
// The device tables: names, rows, fields with their type, size and range,
// and the factory values. Logical tables 18 and 19 sit at model-dependent
// physical numbers.

#include "EmuModels.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

struct TEmuFieldDef {
    QString name;
    bool isString = false;
    int size = 1;          // bytes
    qint64 min = 0;        // number fields
    qint64 max = 0;
};

struct TEmuTableDef {
    int logical = 0;       // 18 and 19 move with the model
    QString name;
    int rows = 1;
    QVector<TEmuFieldDef> fields;
    // The factory value of a cell (row and field 1-based).
    QVariant (*factory)(int row, int field) = nullptr;
    // A table of the cash-core model only.
    bool cashCoreOnly = false;
    // A table every model but the cash-core one has.
    bool notOnCashCore = false;
    // A table of the classic model only.
    bool classicOnly = false;
};

namespace emu {

// Logical numbers of the tables with a fixed meaning.
constexpr int kTypeTable = 1;
constexpr int kCashiersTable = 2;
constexpr int kFsTable = 18;
constexpr int kOfdTable = 19;
constexpr int kRegionalTable = 17;
constexpr int kFfdVersionField = 17;
constexpr int kTimeZoneField = 66;
// The automatic device's table (model parameter 75 names it), which also
// holds the state of the exchange with the operator: the link, the queue,
// the last exchange, the flag and code of the operator's last answer and the
// last lines of the exchange log, oldest first.
constexpr int kAutomatTable = 24;
constexpr int kExchangeLinkField = 2;
constexpr int kExchangeQueueField = 3;
constexpr int kExchangeFirstField = 4;
constexpr int kExchangeTimeField = 5;
constexpr int kExchangeErrorFlagField = 6;
constexpr int kExchangeErrorCodeField = 7;
constexpr int kExchangeLogField = 8;
constexpr int kExchangeLogLines = 10;
// Tables of the cash-core model only: its settings (the FFD version it works
// in, field 4; the version to register, field 29) and its automatic device.
constexpr int kCoreSettingsTable = 10;
constexpr int kCoreFfdVersionField = 4;
constexpr int kCoreRegisterFfdField = 29;
constexpr int kCoreAutomatTable = 16;
// The service settings of the classic model, written with the service
// password only (EmuServiceRaw.cpp).
constexpr int kServiceTable = 10;
// Its FFD version field: one stored value with the regional settings' (17, 17).
constexpr int kServiceFfdVersionField = 29;
// The main board's table of the models other than the cash core.
constexpr int kMainBoardTable = 14;
// The network tables: Ethernet and RNDIS addresses (table 16, which the
// cash-core model uses for its automatic device), the interfaces and WiFi
// access (21), the WiFi addresses (22).
constexpr int kEthernetTable = 16;
constexpr int kNetworkTable = 21;
constexpr int kWiFiTable = 22;
// Rows of the cashiers table.
constexpr int kOperatorCount = 28;
constexpr int kAdminRow = 29;
constexpr int kSysAdminRow = 30;
// Fields of the fiscal storage table (logical 18).
constexpr int kFsSerialField = 1;     // device serial number
constexpr int kFsInnField = 2;
constexpr int kFsRnmField = 3;
constexpr int kFsStorageSerialField = 4;
constexpr int kFsTaxSystemField = 5;
constexpr int kFsWorkModeField = 6;
// Field of table 1.
constexpr int kLogicalNumberField = 1;
// Field of table 1: whether a document ends with the advertising text.
constexpr int kTrailerField = 4;
// The text of the documents: cliche rows first, then the advertising rows.
constexpr int kDocumentTextTable = 4;
constexpr int kClicheRows = 4;
constexpr int kTrailerRows = 3;

// The table at a physical number on the model, or null.
const TEmuTableDef *TableDef(const TEmuModelDef &model, int physical);
int PhysicalTable(const TEmuModelDef &model, int logical);
// Physical numbers of every table of the model, ascending.
QList<int> TableNumbers(const TEmuModelDef &model);
// All tables at their factory values.
QMap<int, QVector<QVector<QVariant>>> FactoryTables(const TEmuModelDef &model);
// The factory password of a cashiers-table row.
int FactoryPassword(int row);

// Checks a value for a field and turns it into the stored form (qlonglong or
// QString). A number field takes its value as decimal text. Returns the
// device code: 0, ResBadParameter.
int ConvertFieldValue(const TEmuFieldDef &field, const QString &text, QVariant &stored);

// Cell access on a state (1-based row and field, physical table); an
// invalid QVariant when missing.
QVariant CellOf(const TEmuState &state, int table, int row, int field);
bool SetCellOf(TEmuState &state, int table, int row, int field, const QVariant &value);
// A cell of a logical table (18/19 corrected for the model).
QVariant LogicalCell(const TEmuState &state, int logical, int row, int field);
void SetLogicalCell(TEmuState &state, int logical, int row, int field, const QVariant &value);

} // namespace emu
