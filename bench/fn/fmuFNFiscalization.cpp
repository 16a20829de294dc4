/*
 * Builds the page that registers and re-registers the fiscal storage: a form of registration
 * parameters, three bit sets whose check boxes recompute read-only code fields, a column of
 * operation buttons and a memo for results. Each button handler runs inside RunOperation and
 * drives the shared TDriver. BuildReport checks OSU support and the INN length, writes table
 * values, then asks for a registration or re-registration report with a temporarily raised
 * timeout. ShowTotals reads the fiscalization totals back into both the memo and the form's check
 * boxes. UpdateForm clears the time zone choice and sets the automat field's enabled state and the
 * INN typing limit; the constructor, Initialize, UpdatePage, INN type changes and every work-mode
 * change call it.
 */
#include "fmuFNFiscalization.h"

#include "BinUtils.h"
#include "Errors.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "fmuFN.h"
#include "untControlParams.h"
#include "untControls.h"
#include "fmuMain.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untRegistry.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Table and field numbers for the driver's table calls: BuildReport writes the time zone to row 1,
// field kTimeZoneField of kRegionalTable, and reads kFfdVersionField of the same row to decide
// whether the extended reason codes are written.
constexpr int kRegionalTable = 17;
constexpr int kFfdVersionField = 17;
constexpr int kTimeZoneField = 66;
// Model parameter whose value BuildReport uses as the number of the table that receives the
// automat number.
constexpr int kAutomatNumberParam = 75;
// BuildReport raises a smaller driver timeout to this value for the report call only and restores
// the old value afterwards.
constexpr int kRegistrationTimeout = 10000;
// Bit positions of the five tax check boxes in caption order; bit 3 is skipped, so ticking the
// first and the last box gives 1<<0 | 1<<5 = 33.
const int kTaxBits[] = {0, 1, 2, 4, 5};

// Holds untranslated texts marked with QT_TRANSLATE_NOOP; they are passed through GetRes only when
// shown.
struct TTimeZone {
    const char *name;
    const char *hint;
};

// The array index is the combo index, and BuildReport writes index + 1, so the first zone is
// written as 1 and the eleventh as 11.
const TTimeZone kTimeZones[] = {
    {QT_TRANSLATE_NOOP("TravonTst", "1-я часовая зона (МСК-1, UTC+2)"),
     QT_TRANSLATE_NOOP("TravonTst", "1-я часовая зона (МСК-1, московское время минус 1 час, UTC+2):\nКалининградская область")},
    {QT_TRANSLATE_NOOP("TravonTst", "2-я часовая зона (МСК, UTC+3)"),
     QT_TRANSLATE_NOOP("TravonTst", "2-я часовая зона (МСК, московское время, UTC+3):\nРеспублика Адыгея (Адыгея), Республика Дагестан, Донецкая Народная Республика, Республика Ингушетия,\nКабардино-Балкарская Республика, Республика Калмыкия, Карачаево-Черкесская Республика\nРеспублика Карелия, Республика Коми, Республика Крым, Луганская Народная Республика,\nРеспублика Марий Эл, Республика Мордовия, Республика Северная Осетия - Алания,\nРеспублика Татарстан (Татарстан), Чеченская Республика, Чувашская Республика - Чувашия,\nКраснодарский край, Ставропольский край, Архангельская область, Белгородская область,\nБрянская область, Владимирская область, Волгоградская область, Вологодская область,\nВоронежская область, Запорожская область, Ивановская область, Калужская область,\nКировская область, Костромская область, Курская область, Ленинградская область,\nЛипецкая область, Московская область, Мурманская область, Нижегородская область,\nНовгородская область, Орловская область, Пензенская область, Псковская область,\nРостовская область, Рязанская область, Смоленская область, Тамбовская область,\nТверская область, Тульская область, Херсонская область, Ярославская область,\nгорода федерального значения Москва, Санкт-Петербург, Севастополь и Ненецкий автономный округ")},
    {QT_TRANSLATE_NOOP("TravonTst", "3-я часовая зона (МСК+1, UTC+4)"),
     QT_TRANSLATE_NOOP("TravonTst", "3-я часовая зона (МСК+1, московское время плюс 1 час, UTC+4):\nУдмуртская Республика, Астраханская область, Самарская область, Саратовская область и Ульяновская область")},
    {QT_TRANSLATE_NOOP("TravonTst", "4-я часовая зона (МСК+2, UTC+5)"),
     QT_TRANSLATE_NOOP("TravonTst", "4-я часовая зона (МСК+2, московское время плюс 2 часа, UTC+5):\nРеспублика Башкортостан, Пермский край, Курганская область,\nОренбургская область, Свердловская область, Тюменская область,\nЧелябинская область, Ханты-Мансийский автономный округ - Югра и Ямало-Ненецкий автономный округ")},
    {QT_TRANSLATE_NOOP("TravonTst", "5-я часовая зона (МСК+3, UTC+6)"),
     QT_TRANSLATE_NOOP("TravonTst", "5-я часовая зона (МСК+3, московское время плюс 3 часа, UTC+6): Омская область")},
    {QT_TRANSLATE_NOOP("TravonTst", "6-я часовая зона (МСК+4, UTC+7)"),
     QT_TRANSLATE_NOOP("TravonTst", "6-я часовая зона (МСК+4, московское время плюс 4 часа, UTC+7):\nРеспублика Алтай, Республика Тыва, Республика Хакасия, Алтайский край,\nКрасноярский край, Кемеровская область, Новосибирская область и Томская область")},
    {QT_TRANSLATE_NOOP("TravonTst", "7-я часовая зона (МСК+5, UTC+8)"),
     QT_TRANSLATE_NOOP("TravonTst", "7-я часовая зона (МСК+5, московское время плюс 5 часов, UTC+8): Республика Бурятия и Иркутская область")},
    {QT_TRANSLATE_NOOP("TravonTst", "8-я часовая зона (МСК+6, UTC+9)"),
     QT_TRANSLATE_NOOP("TravonTst", "8-я часовая зона (МСК+6, московское время плюс 6 часов, UTC+9):\nРеспублика Саха (Якутия) (Алданский, Амгинский, Анабарский,\nБулунский, Верхневилюйский, Вилюйский, Горный, Жиганский национальный эвенкийский,\nКобяйский, Ленский, Мегино-Кангаласский, Мирнинский, Намский, Нерюнгринский,\nНюрбинский, Олекминский, Оленекский эвенкийский национальный, Сунтарский,\nТаттинский, Томпонский, Усть-Алданский, Усть-Майский, Хангаласский,\nЧурапчинский и Эвено-Бытантайский улусы (районы), город республиканского значения Якутск), Забайкальский край и Амурская область")},
    {QT_TRANSLATE_NOOP("TravonTst", "9-я часовая зона (МСК+7, UTC+10)"),
     QT_TRANSLATE_NOOP("TravonTst", "9-я часовая зона (МСК+7, московское время плюс 7 часов, UTC+10):\nРеспублика Саха (Якутия) (Верхоянский, Оймяконский и Усть-Янский улусы (районы),\nПриморский край, Хабаровский край и Еврейская автономная область")},
    {QT_TRANSLATE_NOOP("TravonTst", "10-я часовая зона (МСК+8, UTC+11)"),
     QT_TRANSLATE_NOOP("TravonTst", "10-я часовая зона (МСК+8, московское время плюс 8 часов, UTC+11):\nРеспублика Саха (Якутия) (Абыйский, Аллаиховский, Верхнеколымский,\nМомский, Нижнеколымский и Среднеколымский улусы (районы),\nМагаданская область, Сахалинская область")},
    {QT_TRANSLATE_NOOP("TravonTst", "11-я часовая зона (МСК+9, UTC+12)"),
     QT_TRANSLATE_NOOP("TravonTst", "11-я часовая зона (МСК+9, московское время плюс 9 часов, UTC+12): Камчатский край и Чукотский автономный округ")},
};

// Creates a line edit parented to the page; a null hint leaves the tool tip empty, otherwise the
// hint is read as UTF-8.
QLineEdit *NewEdit(QWidget *parent, const char *name, const QString &text, const char *hint = nullptr)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (hint)
        edit->setToolTip(QString::fromUtf8(hint));
    return edit;
}

// A read-only field for a code derived from check boxes: it starts at "0", is no wider than the
// text "0000000" and takes the button background so it reads as computed.
QLineEdit *ComputedEdit(QWidget *parent, const char *name, const char *hint)
{
    QLineEdit *edit = NewEdit(parent, name, QStringLiteral("0"), hint);
    edit->setReadOnly(true);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    edit->setBackgroundRole(QPalette::Button);
    return edit;
}

// Items keep the order of the list, so the combo index equals the list position; BuildReport and
// btnBeginRegistrationReportClick turn indexes straight into driver codes.
QComboBox *NewCombo(QWidget *parent, const char *name, const QStringList &items, const char *hint = nullptr)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    // Long items widen the list when it drops down, not the page.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(16);
    if (hint)
        combo->setToolTip(QString::fromUtf8(hint));
    return combo;
}

// Text for a re-registration reason code read back from the driver: code 0 gives an empty name, so
// ShowTotals prints "0, ", and any code outside 0..4 is reported as unknown.
QString ReasonName(int code)
{
    switch (code) {
    case 0: return QString();
    case 1: return GetRes("Замена ФН");
    case 2: return GetRes("Замена ОФД");
    case 3: return GetRes("Изменение реквизитов");
    case 4: return GetRes("Изменение настроек ККТ");
    default: return GetRes("Неизвестный код");
    }
}

// ORs one bit per checked box, the position taken from bits[i] when a table is given, else the box
// index; bits must have at least boxes.size() entries. Example: work-mode boxes 0 and 2 checked
// give 1 | 4 = 5.
int BoxBits(const QList<QCheckBox *> &boxes, const int *bits)
{
    int value = 0;
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes[i]->isChecked())
            value |= 1 << (bits ? bits[i] : i);
    return value;
}

// The text of a byte string as two upper-case digits a byte, one blank between.
QString TLVText(const QString &data)
{
    return StrToHex(StringToBytes(data));
}

} // namespace

// Loading runs inside Guarded, unlike Save, and opens the key read-only; when the key can't be
// opened the form keeps its current values.
void TRegistryFormStore::Load(const QString &prefix, QWidget *form)
{
    Guarded([&] {
        TRegistry reg;
        if (reg.OpenKeyReadOnly(TfmMain::ParamKey()))
            LoadControlParams(prefix, form, reg);
    });
}

// Saving returns without a word when the key can't be opened; the key is closed only after a
// successful open.
void TRegistryFormStore::Save(const QString &prefix, QWidget *form)
{
    TRegistry reg;
    if (!reg.OpenKey(TfmMain::ParamKey(), true))
        return;
    SaveControlParams(prefix, form, reg);
    reg.CloseKey();
}

// An index out of range, including -1 for no selection, gives an empty name.
QString TfmFNFiscalization::TimeZoneName(int index)
{
    return index >= 0 && index < int(std::size(kTimeZones)) ? GetRes(kTimeZones[index].name) : QString();
}

// -1 or any other out-of-range index gives the generic prompt to choose a zone, which UpdateForm
// shows each time it clears the selection.
QString TfmFNFiscalization::TimeZoneHint(int index)
{
    if (index >= 0 && index < int(std::size(kTimeZones)))
        return GetRes(kTimeZones[index].hint);
    return GetRes("Выберите часовой пояс, если необходимо");
}

// Widgets are created first, then placed into layouts. FLines starts with no memo and is rebuilt
// around Memo once CreateMemo has made it, so nothing may write to FLines before that point.
TfmFNFiscalization::TfmFNFiscalization(QWidget *parent)
    : TPage(parent), FLines(nullptr, FNMemoWidths),
      FReasonCodes(new TfmReasonCodes(std::make_shared<TRegistryFormStore>(), this))
{
    setObjectName(QStringLiteral("fmFNFiscalization"));
    setWindowTitle(GetRes("Фискализация ФН"));

    edtINN = NewEdit(this, "edtINN", QStringLiteral("123456789012"), "INN");
    InstallNumberKeyFilter(edtINN);
    // Index 0 means an individual with a 12-digit INN, index 1 a legal entity with 10 digits;
    // CheckINNLength and UpdateForm test for index 1 only.
    cbINNType = NewCombo(this, "cbINNType", {GetRes("ИП (12 цифр)"), GetRes("ЮР. лицо (10 цифр)")});
    edtKKTRegistrationNumber = NewEdit(this, "edtKKTRegistrationNumber", QString(), "KKTRegistrationNumber");
    edtTaxType = ComputedEdit(this, "edtTaxType", "TaxType");
    edtWorkMode = ComputedEdit(this, "edtWorkMode", "WorkMode");
    edtWorkModeEx = ComputedEdit(this, "edtWorkModeEx", "WorkMode");
    edtAutomatNumber = NewEdit(this, "edtAutomatNumber", QString());
    cbReportTypeInt = NewCombo(this, "cbReportTypeInt",
                               {GetRes("Отчет о регистрации ККТ"),
                                GetRes("Отчет об изменении параметров регистрации ККТ в связи с заменой ФН"),
                                GetRes("Отчет об изменении параметров регистрации ККТ без замены ФН")},
                               "ReportTypeInt");
    // The closed combo stays narrow, so its drop-down list is widened to the widest report type
    // text plus 10 pixels.
    int widest = 0;
    for (int i = 0; i < cbReportTypeInt->count(); ++i)
        widest = qMax(widest, cbReportTypeInt->fontMetrics().horizontalAdvance(cbReportTypeInt->itemText(i)));
    cbReportTypeInt->view()->setMinimumWidth(widest + 10);
    cbReasonCode = NewCombo(this, "cbReasonCode",
                            {GetRes("1. Замена ФН"), GetRes("2. Замена ОФД"), GetRes("3. Изменение реквизитов"),
                             GetRes("4. Изменение настроек ККТ")},
                            "RegistrationReasonCode");
    // Index i is sent as reason code i + 1 by BuildReport, so the default index 1 sends code 2.
    cbReasonCode->setCurrentIndex(1);
    // Holds the extended reason codes as one number, typed directly or set by the reason-code
    // dialog behind btnReasonCodes.
    edtReasonCodeEx = NewEdit(this, "edtReasonCodeEx", QStringLiteral("0"));
    InstallNumberKeyFilter(edtReasonCodeEx);
    btnReasonCodes = CreateButton(this, QStringLiteral("btnReasonCodes"), QStringLiteral("..."));
    btnReasonCodes->setMaximumWidth(32);
    QStringList zones;
    for (int i = 0; i < int(std::size(kTimeZones)); ++i)
        zones.append(TimeZoneName(i));
    cbTimeZone = NewCombo(this, "cbTimeZone", zones);
    cbTimeZone->setToolTip(GetRes("Часовая зона места (адреса) расчетов"));
    // No zone is selected at start, so a registration report leaves the time zone field unwritten
    // until the user picks one.
    cbTimeZone->setCurrentIndex(-1);
    cbTimeZone->view()->setMinimumWidth(cbTimeZone->view()->sizeHintForColumn(0) + 10);
    edtRegistrationNumber = NewEdit(this, "edtRegistrationNumber", QStringLiteral("1"), "KKTRegistrationNumber");
    edtTagNumber = NewEdit(this, "edtTagNumber", QStringLiteral("0"), "TagNumber");
    for (QLineEdit *edit : {edtRegistrationNumber, edtTagNumber})
        InstallNumberKeyFilter(edit);

    // Parameters at the left, the bit sets in the middle, the buttons at the right.
    auto *fields = new QGridLayout;
    int row = 0;
    // Each call fills one grid row, the label in column 0 and the control in column 1; an extra
    // widget shares the row in an inner box where the control takes the stretch.
    const auto field = [&](const char *label, QWidget *control, QWidget *extra = nullptr) {
        fields->addWidget(new QLabel(GetRes(label), this), row, 0);
        if (extra) {
            auto *line = new QHBoxLayout;
            line->addWidget(control, 1);
            line->addWidget(extra);
            fields->addLayout(line, row++, 1);
        } else {
            fields->addWidget(control, row++, 1);
        }
    };
    field("ИНН:", edtINN);
    field("Тип ИНН:", cbINNType);
    field("РНМ ККТ:", edtKKTRegistrationNumber);
    field("Номер автомата:", edtAutomatNumber);
    field("Тип отчета:", cbReportTypeInt);
    field("Код причины перерегистрации:", cbReasonCode);
    field("Коды причин изм. сведений о ККТ (ФФД 1.2):", edtReasonCodeEx, btnReasonCodes);
    field("Час. зона расчета:", cbTimeZone);
    field("Номер фискализации:", edtRegistrationNumber);
    field("Номер тега:", edtTagNumber);

    // Boxes are appended to the given list in caption order, so list index i matches caption i,
    // and each object name ends in its bit number, e.g. the last tax box is named "chbTax5".
    const auto group = [&](const char *title, const char *label, QLineEdit *edit, QList<QCheckBox *> &boxes,
                           const char *prefix, std::initializer_list<const char *> captions, const int *bits) {
        auto *box = new QGroupBox(GetRes(title), this);
        auto *layout = new QGridLayout(box);
        layout->addWidget(new QLabel(GetRes(label), box), 0, 0);
        layout->addWidget(edit, 0, 1);
        int i = 0;
        for (const char *caption : captions) {
            auto *check = new QCheckBox(GetRes(caption), box);
            const int bit = bits ? bits[i] : i;
            check->setObjectName(QString::fromLatin1(prefix) + QString::number(bit));
            layout->addWidget(check, 1 + i, 0, 1, 2);
            boxes.append(check);
            ++i;
        }
        return box;
    };
    QGroupBox *tax = group("Налогообложение", "Код налогообложения:", edtTaxType, chbTax, "chbTax",
                           {"ОСН", "УСН доход", "УСН доход минус расход", "ЕСХН", "ПСН"}, kTaxBits);
    QGroupBox *work = group("Режим работы", "Режим работы:", edtWorkMode, chbWorkMode, "chbWorkMode",
                            {"Шифрование", "Автономный режим", "Автоматический режим", "Применение в сфере услуг",
                             "Режим БСО", "Применение в Интернет ", "ККТ в обществ. питании*",
                             "Опт. торговля с организациями и ИП*"},
                            nullptr);
    chbWorkMode[0]->setObjectName(QStringLiteral("chbWorkmode0"));
    QGroupBox *workEx = group("Расширенный режим работы", "Расш. режим работы:", edtWorkModeEx, chkWorkModeEx,
                              "chkWorkModeEx",
                              {"Продажа подакцизн. товара", "Проведение азартных игр", "Проведение лотереи",
                               "Призн. устан. принтера в автомате", "Торговля маркиров. товарами (1.2)",
                               "Ломбардная деятельность (1.2)", "Страховая деятельность (1.2)",
                               "ККТ с торговым автоматом (1.2) *"},
                              nullptr);
    // Work modes 6 and 7 and extended mode 7 are the three options CheckAndQueryforOSU tests;
    // their captions carry the "*" that lblInfosupport explains.
    for (QCheckBox *box : {chbWorkMode[6], chbWorkMode[7], chkWorkModeEx[7]})
        box->setToolTip(GetRes("Требуется ФФД 1.2 и ФН с поддержкой ОСУ"));
    lblInfosupport = new QLabel(GetRes("* Требуется ФФД 1.2 и ФН с поддержкой ОСУ"), this);
    lblInfosupport->setObjectName(QStringLiteral("lblInfosupport"));
    // Tax systems beside the work modes.
    auto *bits = new QHBoxLayout;
    bits->addWidget(tax, 0, Qt::AlignTop);
    bits->addWidget(work, 0, Qt::AlignTop);
    auto *bitsEx = new QHBoxLayout;
    bitsEx->addWidget(workEx);
    bitsEx->addWidget(lblInfosupport, 1, Qt::AlignBottom);
    lblInfosupport->setWordWrap(true);

    auto *buttons = new QVBoxLayout;
    // Each row gives a button's object name, untranslated caption, tool-tip hint and handler; the
    // buttons are stacked in row order.
    const struct {
        const char *name, *caption, *hint;
        void (TfmFNFiscalization::*handler)();
    } defs[] = {
        {"btnBeginRegistrationReport", "Начать отчет о регистрации ККТ", "FNBeginRegistrationReport",
         &TfmFNFiscalization::btnBeginRegistrationReportClick},
        {"btnBuildRegistrationReport", "Сформировать отчет о регистрации ККТ", "FNBuildRegistrationReport",
         &TfmFNFiscalization::btnBuildRegistrationReportClick},
        {"btnBuildReregistrationReport", "Сформ. отчет о перерегистрации ККТ", "FNBuildReregistrationReport",
         &TfmFNFiscalization::btnBuildReregistrationReportClick},
        {"btnGetFiscalizationResult", "Запрос итогов фискализации", "FNGetFiscalizationResult",
         &TfmFNFiscalization::btnGetFiscalizationResultClick},
        {"btnGetFiscalizationResultByNumber", "Запрос итогов фискализ. по номеру", "FNGetFiscalizationResultByNumber",
         &TfmFNFiscalization::btnGetFiscalizationResultByNumberClick},
        {"btnGetRegistrationDocument", "Запрос документа о регистрации", "FNRequestRegistrationTLV",
         &TfmFNFiscalization::btnGetRegistrationDocumentClick},
        {"btnGetRegistrationTLV", "Запрос тега документа о регистрации", "FNRequestRegistrationTLV",
         &TfmFNFiscalization::btnGetRegistrationTLVClick},
    };
    for (const auto &def : defs) {
        QPushButton *button = CreateButton(this, QString::fromLatin1(def.name), GetRes(def.caption),
                                           QString::fromUtf8(def.hint));
        connect(button, &QPushButton::clicked, this, def.handler);
        buttons->addWidget(button);
    }
    // The parameters scroll when the window is too small for them; the
    // buttons stay in view at the right.
    auto *content = new QWidget(this);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(fields);
    contentLayout->addLayout(bits);
    contentLayout->addLayout(bitsEx);
    contentLayout->addStretch(1);
    Memo = CreateMemo(this, QStringLiteral("Memo"));
    FormWithButtons(this, content, buttons, Memo);
    // Rebinds the line writer to the memo that exists only from the previous line on.
    FLines = TMemoLines(Memo, FNMemoWidths);

    connect(btnReasonCodes, &QPushButton::clicked, this, &TfmFNFiscalization::btnReasonCodesClick);
    // Changing the INN type reruns UpdateForm for the typing limit, which also clears the time
    // zone choice.
    connect(cbINNType, &QComboBox::currentIndexChanged, this, [this] { UpdateForm(); });
    // QComboBox::activated fires only on a user's choice, so UpdateForm's reset to -1 does not
    // reach this slot and sets the hint itself.
    connect(cbTimeZone, &QComboBox::activated, this, &TfmFNFiscalization::cbTimeZoneChange);
    // Every toggle, including those made by SetTaxBoxes, recomputes the tax code from all boxes.
    for (QCheckBox *box : chbTax)
        connect(box, &QCheckBox::toggled, this, [this] { UpdateTaxType(); });
    for (QCheckBox *box : chbWorkMode + chkWorkModeEx)
        connect(box, &QCheckBox::toggled, this, [this] { UpdateWorkModes(); });
    // Runs once the widgets and connections exist, so the automat field and INN limit start in
    // step with the boxes.
    UpdateForm();
}

TfmFNFiscalization::~TfmFNFiscalization() = default;

void TfmFNFiscalization::Initialize()
{
    UpdateForm();
}

void TfmFNFiscalization::UpdatePage()
{
    UpdateForm();
}

void TfmFNFiscalization::UpdateForm()
{
    cbTimeZone->setCurrentIndex(-1);
    cbTimeZone->setToolTip(TimeZoneHint(-1));
    // The automat number can be edited only while work-mode bit 2 is checked; BuildReport writes
    // it only in that case.
    edtAutomatNumber->setEnabled(chbWorkMode[2]->isChecked());
    // The length limits typing only: a longer number written by the page stays.
    SetNumberTypingLimit(edtINN, cbINNType->currentIndex() == 1 ? 10 : 12);
}

void TfmFNFiscalization::UpdateTaxType()
{
    // Example: ОСН and ПСН checked give 1 + 32 = 33.
    edtTaxType->setText(QString::number(BoxBits(chbTax, kTaxBits)));
}

// A toggle in either work-mode group recomputes both codes, then UpdateForm lets the automat field
// follow bit 2.
void TfmFNFiscalization::UpdateWorkModes()
{
    edtWorkMode->setText(QString::number(BoxBits(chbWorkMode, nullptr)));
    edtWorkModeEx->setText(QString::number(BoxBits(chkWorkModeEx, nullptr)));
    UpdateForm();
}

void TfmFNFiscalization::cbTimeZoneChange(int index)
{
    cbTimeZone->setToolTip(TimeZoneHint(index));
}

// Returns true without asking the driver when none of the three OSU options is checked. Otherwise
// a result of 51 or 55 from FNGetOSUSupportStatus gives the firmware warning; any other result
// proceeds silently unless FNOSUSupportStatus is 255, which gives the fiscal storage warning.
// After a warning, only the Ok button returns true, and Cancel is the default.
bool TfmFNFiscalization::CheckAndQueryforOSU()
{
    if (!chbWorkMode[6]->isChecked() && !chbWorkMode[7]->isChecked() && !chkWorkModeEx[7]->isChecked())
        return true;
    TDriver &d = Driver();
    const int code = d.FNGetOSUSupportStatus();
    QStringList text;
    if (code == 51 || code == 55)
        text = {GetRes("Текущая прошивка ККТ "), GetRes("не поддерживает следующие параметры: ")};
    else if (d.FNOSUSupportStatus() != 255)
        return true;
    else
        text = {GetRes("ФН не поддерживает ОСУ."), GetRes("Следующие параметры не поддерживаются:")};
    text << GetRes(" ККТ в обществ. питании,") << GetRes(" Опт. торговля с организациями и ИП,")
         << GetRes(" ККТ с торговым автоматом.") << GetRes("Продолжить в любом случае?");
    return Prompter().Message(this, TPromptKind::Warning, GetRes("Внимание"), text.join(QLatin1Char('\n')),
                              {TPromptButton::Ok, TPromptButton::Cancel}, TPromptButton::Cancel)
           == TPromptButton::Ok;
}

// Counts characters, not digits; any index other than 1, including -1, is held to the 12-character
// rule, and a wrong length throws with the expected length in the message.
void TfmFNFiscalization::CheckINNLength()
{
    const bool individual = cbINNType->currentIndex() != 1;
    const int length = individual ? 12 : 10;
    if (edtINN->text().size() != length)
        throw Exception(individual ? GetRes("Длина ИНН должна быть 12 символов")
                                   : GetRes("Длина ИНН должна быть 10 символов"));
}

// Registration and re-registration share one sequence; the registration
// writes the time zone, the re-registration sends its reason.
void TfmFNFiscalization::BuildReport(bool reregistration)
{
    // A refused OSU prompt aborts before anything is written, and the INN check also comes before
    // any write to the device.
    if (!CheckAndQueryforOSU())
        throw EAbort();
    CheckINNLength();
    TDriver &d = Driver();
    // Only registration writes the zone, and only when one is chosen; combo index 0 is written as
    // 1.
    if (!reregistration && cbTimeZone->currentIndex() >= 0)
        d.WriteTableInt(kRegionalTable, 1, kTimeZoneField, cbTimeZone->currentIndex() + 1);
    FLines.Clear();
    FLines.AddMemoLine(reregistration ? GetRes("Сформировать отчет о перерегистрации")
                                      : GetRes("Сформировать отчет о регистрации ККТ"));
    FLines.AddSeparator();
    if (reregistration)
        d.setRegistrationReasonCode(cbReasonCode->currentIndex() + 1);
    d.setINN(edtINN->text());
    d.setKKTRegistrationNumber(edtKKTRegistrationNumber->text().trimmed());
    d.setTaxType(EditInt(edtTaxType));
    d.setWorkMode(EditInt(edtWorkMode));
    // The automat number goes to row 1, field 1 of the table named by the model parameter
    // kAutomatNumberParam; every step passes through Check, so a refused read stops the report
    // before it is built.
    if (chbWorkMode[2]->isChecked()) {
        d.setModelParamNumber(kAutomatNumberParam);
        d.Check(d.ReadModelParamValue());
        d.setTableNumber(ZCoerce(ZType::Integer, d.ModelParamValue(), QStringLiteral("ModelParamValue")).toInt());
        d.setRowNumber(1);
        d.setFieldNumber(1);
        d.setValueOfFieldString(edtAutomatNumber->text());
        d.Check(d.WriteTable());
    }
    // Both reports write the extended data to the table the device names for
    // its fiscal storage.
    const int fsTable = d.FSTableNumber();
    // Field 21 receives the extended work mode; field 22 receives the extended reason codes only
    // when the version field read from kRegionalTable is above 2. The quint32 cast keeps the low
    // 32 bits, so 4294967295 arrives as -1.
    if (!d.IsModelType2()) {
        d.WriteTableInt(fsTable, 1, 21, EditInt(edtWorkModeEx));
        if (d.ReadTableInt(kRegionalTable, 1, kFfdVersionField) > 2)
            d.WriteTableInt(fsTable, 1, 22, int(quint32(EditInt64(edtReasonCodeEx))));
    }
    // A timeout of 3000 becomes 10000 for the report call and 3000 again afterwards; a timeout
    // already above 10000 is left alone. It is restored before Check, so a refused report does not
    // keep the longer timeout.
    const int timeout = d.Timeout();
    if (timeout < kRegistrationTimeout)
        d.setTimeout(kRegistrationTimeout);
    const int result = reregistration ? d.FNBuildReregistrationReport() : d.FNBuildRegistrationReport();
    d.setTimeout(timeout);
    d.Check(result);
    // Document number and fiscal sign come from the driver's state after the report call.
    FLines.AddLine(GetRes("Номер ФД"), UnsignedText(d.DocumentNumber()));
    FLines.AddLine(GetRes("Фискальный признак"), UnsignedText(d.FiscalSign()));
}

// The field is set first; when a box then changes state, UpdateTaxType rewrites the field from the
// boxes alone, so bits without a box, such as bit 3, are dropped from it.
void TfmFNFiscalization::SetTaxBoxes(int value)
{
    edtTaxType->setText(QString::number(value));
    for (int i = 0; i < chbTax.size(); ++i)
        chbTax[i]->setChecked(TestBit(value, kTaxBits[i]));
}

// Boxes are set first, and their toggles run UpdateWorkModes; the exact value written last keeps
// bits above 7 in the field.
void TfmFNFiscalization::SetWorkModeBoxes(int value)
{
    for (int i = 0; i < chbWorkMode.size(); ++i)
        chbWorkMode[i]->setChecked(TestBit(value, i));
    edtWorkMode->setText(QString::number(value));
}

// No text is set here; edtWorkModeEx changes only through UpdateWorkModes when some box actually
// changes state.
void TfmFNFiscalization::SetWorkModeExBoxes(int value)
{
    for (int i = 0; i < chkWorkModeEx.size(); ++i)
        chkWorkModeEx[i]->setChecked(TestBit(value, i));
}

// The by-number path selects the document with edtRegistrationNumber, and its fsTable of 0 is
// never used because the read-backs below happen only for the plain request.
void TfmFNFiscalization::ShowTotals(bool byNumber)
{
    FLines.Clear();
    TDriver &d = Driver();
    const int fsTable = byNumber ? 0 : d.FSTableNumber();
    if (byNumber) {
        d.setRegistrationNumber(EditInt(edtRegistrationNumber));
        d.Check(d.FNGetFiscalizationResultByNumber());
    } else {
        d.Check(d.FNGetFiscalizationResult());
    }
    QString innOfd = d.INNOFD();
    int workModeEx = d.WorkModeEx();
    // When the totals leave the OFD INN empty or the extended work mode at 0, the values are read
    // from fields 12 and 21 of the storage table instead, except on model type 2.
    if (!byNumber && !d.IsModelType2()) {
        if (innOfd.isEmpty())
            innOfd = d.ReadTableStr(fsTable, 1, 12);
        if (workModeEx == 0)
            workModeEx = d.ReadTableDef(fsTable, 1, 21, 0);
    }
    // The read-backs above change the control's properties: take the totals again.
    const QString inn = d.INN();
    const QString rnm = d.KKTRegistrationNumber();
    const int tax = d.TaxType();
    const int workMode = d.WorkMode();
    const TDateTime date = d.Date(), time = d.Time();
    const int reason = d.RegistrationReasonCode();
    const quint32 reasonEx = quint32(d.RegistrationReasonCodeEx());
    const int number = d.DocumentNumber(), sign = d.FiscalSign();

    FLines.Add(byNumber ? GetRes("Запрос итогов фискализации ФН по номеру") : GetRes("Запрос итогов фискализации ФН"));
    FLines.AddSeparator();
    FLines.AddLine(GetRes("ИНН"), inn);
    FLines.AddLine(GetRes("ИНН ОФД"), innOfd);
    FLines.AddLine(GetRes("Рег. номер ККТ"), rnm);
    AddTaxSystem(FLines, tax);
    // Besides printing the totals, the form's boxes and code fields are set to match them, so a
    // following report starts from these values.
    SetTaxBoxes(tax);
    AddWorkMode(FLines, workMode, 8);
    SetWorkModeBoxes(workMode);
    AddWorkModeEx(FLines, workModeEx, 8);
    SetWorkModeExBoxes(workModeEx);
    FLines.AddLine(GetRes("Дата"), ShortDateText(FromTDateTime(date).date()));
    FLines.AddLine(GetRes("Время"), LongTimeText(FromTDateTime(time).time()));
    FLines.AddLine(GetRes("Код причины перерегистрации"), QStringLiteral("%1, %2").arg(reason).arg(ReasonName(reason)));
    AddRegistrationReasonCodeEx(FLines, reasonEx);
    FLines.AddLine(GetRes("Номер ФД"), UnsignedText(number));
    FLines.AddLine(GetRes("Фискальный признак"), UnsignedText(sign));
    // The INN is trimmed only in the by-number view, while the registration number is always
    // trimmed.
    edtINN->setText(byNumber ? inn.trimmed() : inn);
    edtKKTRegistrationNumber->setText(rnm.trimmed());
}

// The report type index 0..2 is sent as it is, after the same OSU question BuildReport asks.
void TfmFNFiscalization::btnBeginRegistrationReportClick()
{
    RunOperation([this] {
        if (!CheckAndQueryforOSU())
            throw EAbort();
        FLines.Clear();
        TDriver &d = Driver();
        d.setReportTypeInt(cbReportTypeInt->currentIndex());
        d.Check(d.FNBeginRegistrationReport());
    });
}

void TfmFNFiscalization::btnBuildRegistrationReportClick()
{
    RunOperation([this] { BuildReport(false); });
}

void TfmFNFiscalization::btnBuildReregistrationReportClick()
{
    RunOperation([this] { BuildReport(true); });
}

void TfmFNFiscalization::btnGetFiscalizationResultClick()
{
    RunOperation([this] { ShowTotals(false); });
}

void TfmFNFiscalization::btnGetFiscalizationResultByNumberClick()
{
    RunOperation([this] { ShowTotals(true); });
}

// The document and the tag are shown only when the call that fetched them
// succeeded; otherwise the memo is emptied.
void TfmFNFiscalization::btnGetRegistrationDocumentClick()
{
    // Request type 1 with tag numbers shown; edtRegistrationNumber selects which registration
    // document is read.
    RunOperation([this] {
        TDriver &d = Driver();
        d.setRequestDocumentType(1);
        d.setShowTagNumber(true);
        d.setRegistrationNumber(EditInt(edtRegistrationNumber));
        Memo->setPlainText(d.FNGetDocumentAsString() == 0 ? d.StringForPrinting() : QString());
    });
}

void TfmFNFiscalization::btnGetRegistrationTLVClick()
{
    RunOperation([this] {
        TDriver &d = Driver();
        d.setTagNumber(EditInt(edtTagNumber));
        d.setRegistrationNumber(EditInt(edtRegistrationNumber));
        // A non-zero result from the TLV request leaves the memo empty instead of showing stale
        // bytes.
        Memo->setPlainText(d.FNRequestRegistrationTLV() == 0 ? TLVText(d.TLVData()) : QString());
    });
}

// The field's value seeds the dialog, and the field is replaced only when Execute reports
// acceptance; parse failures are handled inside Guarded.
void TfmFNFiscalization::btnReasonCodesClick()
{
    Guarded([this] {
        FReasonCodes->SetCode(quint32(EditInt64(edtReasonCodeEx)));
        if (FReasonCodes->Execute())
            edtReasonCodeEx->setText(QString::number(FReasonCodes->GetCode()));
    }, this);
}
