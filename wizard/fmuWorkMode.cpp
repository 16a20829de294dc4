/*
 * Builds and runs the wizard page where tax systems, work modes, extended work modes and agent
 * kinds are edited as rows of check boxes. Each row stands for one byte, and bit i of that byte is
 * box i. The constructor lays out the boxes and the form fields. PageShown fills them from the
 * registration parameters the controller keeps and, where those leave a row unchosen on a
 * re-registration, from the device. Next checks the input, may ask the device about ОСУ support,
 * writes a picked time zone to the device, stores the bit sets and reason codes in the parameters
 * and names the following page.
 */
#include "fmuWorkMode.h"

#include "Errors.h"
#include "Prompter.h"
#include "fmuFiscalizationBefore.h"
#include "fmuReasonCodes.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Pelvane;

namespace {

// Answers of FNGetOSUSupportStatus when the firmware knows nothing of the command.
constexpr int ResultUnknownCommand = 55;
constexpr int ResultCommandNotSupported = 51;
// Compared with FNOSUSupportStatus rather than with the command's result code, once the command
// itself has been answered.
constexpr int OSUNotSupported = 255;

// One time zone's tooltip text; sameLine puts the regions after the heading on the same line
// instead of starting a new one.
struct TZone {
    const char *heading;
    const char *regions;
    bool sameLine;
};

// Indexed by zone minus one, so entry 0 is zone 1; the eleven entries are in the same order as the
// eleven items of kZoneItems.
const TZone kZones[] = {
    {"1-я часовая зона (МСК-1, московское время минус 1 час, UTC+2):", "Калининградская область", false},
    {"2-я часовая зона (МСК, московское время, UTC+3):",
     "Республика Адыгея, Республика Дагестан, Республика Ингушетия, Кабардино-Балкарская Республика,\r\n"
     "Республика Калмыкия, Карачаево-Черкесская Республика, Республика Карелия, Республика Коми,\r\n"
     "Республика Крым, Республика Марий Эл, Республика Мордовия, Республика Северная Осетия - Алания,\r\n"
     "Республика Татарстан, Чеченская Республика, Чувашская Республика, Краснодарский край,\r\n"
     "Ставропольский край, Архангельская, Белгородская, Брянская, Владимирская, Волгоградская,\r\n"
     "Вологодская, Воронежская, Ивановская, Калужская, Кировская, Костромская, Курская,\r\n"
     "Ленинградская, Липецкая, Московская, Мурманская, Нижегородская, Новгородская, Орловская,\r\n"
     "Пензенская, Псковская, Ростовская, Рязанская, Смоленская, Тамбовская, Тверская, Тульская,\r\n"
     "Ярославская области, города Москва, Санкт-Петербург и Севастополь, Ненецкий автономный округ",
     false},
    {"3-я часовая зона (МСК+1, московское время плюс 1 час, UTC+4):",
     "Удмуртская Республика, Астраханская, Самарская,\r\nСаратовская и Ульяновская области", false},
    {"4-я часовая зона (МСК+2, московское время плюс 2 часа, UTC+5):",
     "Республика Башкортостан, Пермский край, Курганская, Оренбургская,\r\n"
     "Свердловская, Тюменская и Челябинская области,\r\n"
     "Ханты-Мансийский автономный округ - Югра, Ямало-Ненецкий автономный округ",
     false},
    {"5-я часовая зона (МСК+3, московское время плюс 3 часа, UTC+6):", "Омская область", true},
    {"6-я часовая зона (МСК+4, московское время плюс 4 часа, UTC+7):",
     "Республика Алтай, Республика Тыва, Республика Хакасия, Алтайский край,\r\n"
     "Красноярский край, Кемеровская, Новосибирская и Томская области",
     false},
    {"7-я часовая зона (МСК+5, московское время плюс 5 часов, UTC+8):", "Республика Бурятия, Иркутская область",
     true},
    {"8-я часовая зона (МСК+6, московское время плюс 6 часов, UTC+9):",
     "Республика Саха (Якутия) (кроме районов 9-й и 10-й часовых зон),\r\nЗабайкальский край, Амурская область",
     false},
    {"9-я часовая зона (МСК+7, московское время плюс 7 часов, UTC+10):",
     "Республика Саха (Якутия) (Верхоянский, Оймяконский, Усть-Янский районы),\r\n"
     "Приморский край, Хабаровский край, Еврейская автономная область",
     false},
    {"10-я часовая зона (МСК+8, московское время плюс 8 часов, UTC+11):",
     "Республика Саха (Якутия) (Абыйский, Аллаиховский, Верхнеколымский, Момский,\r\n"
     "Нижнеколымский, Среднеколымский районы), Магаданская и Сахалинская области",
     false},
    {"11-я часовая зона (МСК+9, московское время плюс 9 часов, UTC+12):",
     "Камчатский край, Чукотский автономный округ", true},
};

// Combo box items, in the same order as kZones, so item index i stands for zone i+1.
const char *const kZoneItems[] = {
    "1-я часовая зона (МСК-1, UTC+2)",  "2-я часовая зона (МСК, UTC+3)",   "3-я часовая зона (МСК+1, UTC+4)",
    "4-я часовая зона (МСК+2, UTC+5)",  "5-я часовая зона (МСК+3, UTC+6)", "6-я часовая зона (МСК+4, UTC+7)",
    "7-я часовая зона (МСК+5, UTC+8)",  "8-я часовая зона (МСК+6, UTC+9)", "9-я часовая зона (МСК+7, UTC+10)",
    "10-я часовая зона (МСК+8, UTC+11)", "11-я часовая зона (МСК+9, UTC+12)",
};

// The bit set of the checked boxes (bit i from box i).
quint8 Bits(const QList<QCheckBox *> &boxes)
{
    // Null slots add nothing, so for chkTax, which has no boxes 3, 6 and 7, those bits stay 0.
    // With boxes 0 and 2 checked the result is 5. A quint8 holds at most eight boxes.
    quint8 bits = 0;
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes.at(i) && boxes.at(i)->isChecked())
            bits |= quint8(1u << i);
    return bits;
}

// Checks boxes first..last (those present) from the bits.
void SetBits(const QList<QCheckBox *> &boxes, int bits, int first = 0, int last = 7)
{
    // Only boxes first..last change, so a range of 0..3 leaves boxes 4 to 7 as they were; null
    // slots are skipped. For bits = 5, boxes 0 and 2 in range are checked and every other present
    // box in range is cleared.
    for (int i = first; i <= last && i < boxes.size(); ++i)
        if (boxes.at(i))
            boxes.at(i)->setChecked(bits & (1 << i));
}

} // namespace

// The zone must be 1 to 11, since it indexes kZones directly. Zone 5 has sameLine set, so its
// heading and region are joined by a space; multi-line zones such as zone 2 start their regions on
// a new line.
QString TimeZoneHint(int zone)
{
    const TZone &z = kZones[zone - 1];
    return QString::fromUtf8(z.heading) + (z.sameLine ? QStringLiteral(" ") : QStringLiteral("\r\n"))
           + QString::fromUtf8(z.regions);
}

TfmWorkMode::TfmWorkMode(QWidget *parent)
    : TDataPage(QStringLiteral("Тип налогообложения и режим работы ККТ"),
                QStringLiteral("Укажите нужные параметры и нажмите \"Далее\""), parent)
{
    // Builds one group box and fills the caller's list with eight slots, null for bits that texts
    // does not name, so every list can be indexed by bit 0..7. Box object names are the prefix
    // plus the bit, for example "chkTax4".
    auto group = [this](const QString &name, const QString &title, QList<QCheckBox *> &boxes,
                        const QString &prefix, const QList<std::pair<int, QString>> &texts) {
        auto *box = new QGroupBox(title, this);
        box->setObjectName(name);
        auto *column = new QVBoxLayout(box);
        column->setSpacing(2);
        boxes = QList<QCheckBox *>(8, nullptr);
        for (const auto &[bit, text] : texts)
            boxes[bit] = AddCheck(column, prefix + QString::number(bit), text);
        column->addStretch(1);
        return box;
    };
    // Two by two grid: tax systems and agent kinds in the left column, work modes and extended
    // work modes in the right.
    auto *grid = new QGridLayout;
    grid->addWidget(group(QStringLiteral("gbTax"), QStringLiteral("Системы налогообложения"), chkTax,
                          QStringLiteral("chkTax"),
                          {{0, QStringLiteral("ОСН")},
                           {1, QStringLiteral("УСН доход")},
                           {2, QStringLiteral("УСН доход минус расход")},
                           {4, QStringLiteral("ЕСХН")},
                           {5, QStringLiteral("ПСН")}}),
                    0, 0);
    QGroupBox *agents = group(QStringLiteral("gbAgent"), QString(), chkAgent, QStringLiteral("chkAgent"),
                              {{0, QStringLiteral("Банк. плат. агент")},
                               {1, QStringLiteral("Банк. плат. субагент")},
                               {2, QStringLiteral("Плат. агент")},
                               {3, QStringLiteral("Плат. субагент")},
                               {4, QStringLiteral("Поверенный")},
                               {5, QStringLiteral("Комиссионер")},
                               {6, QStringLiteral("Агент")}});
    // The title is a label of its own, so that it is disabled with the boxes.
    lblAgent = new QLabel(QStringLiteral("Признак агента (ФФД 1.05)"), agents);
    lblAgent->setObjectName(QStringLiteral("lblAgent"));
    // The cast holds because the lambda gave every group a QVBoxLayout; index 0 puts the label
    // above the boxes.
    static_cast<QVBoxLayout *>(agents->layout())->insertWidget(0, lblAgent);
    grid->addWidget(agents, 1, 0);
    grid->addWidget(group(QStringLiteral("gbWorkMode"), QStringLiteral("Режим работы"), chkWorkMode,
                          QStringLiteral("chkWorkMode"),
                          {{0, QStringLiteral("Шифрование")},
                           {1, QStringLiteral("Автономный режим")},
                           {2, QStringLiteral("Автоматический режим")},
                           {3, QStringLiteral("Применение в сфере услуг")},
                           {4, QStringLiteral("Режим БСО")},
                           {5, QStringLiteral("Применение в Интернет")},
                           {6, QStringLiteral("ККТ в общественном питании (ФФД 1.2 + ОСУ)")},
                           {7, QStringLiteral("Опт. торговля с организациями и ИП (ФФД 1.2 + ОСУ)")}}),
                    0, 1);
    grid->addWidget(group(QStringLiteral("gbWorkModeEx"), QStringLiteral("Дополнительные режимы работы"),
                          chkWorkModeEx, QStringLiteral("chkWorkModeEx"),
                          {{0, QStringLiteral("Продажа подакцизных товаров")},
                           {1, QStringLiteral("Проведение азартных игр")},
                           {2, QStringLiteral("Проведение лотереи")},
                           {3, QStringLiteral("Установка принтера в автомате")},
                           {4, QStringLiteral("Торговля маркиров. товарами (ФФД 1.2)")},
                           {5, QStringLiteral("Ломбардная деятельность (ФФД 1.2)")},
                           {6, QStringLiteral("Страховая деятельность (ФФД 1.2)")},
                           {7, QStringLiteral("ККТ с торговым автоматом (ФФД 1.2 + ОСУ)")}}),
                    1, 1);
    Body()->addLayout(grid);

    QFormLayout *form = AddForm();
    edtAutomatNumber = AddEdit(form, QStringLiteral("edtAutomatNumber"), QStringLiteral("Номер автомата:"), 20);
    cbReasonCode = new QComboBox(this);
    cbReasonCode->setObjectName(QStringLiteral("cbReasonCode"));
    // Next turns the item index into a code as index + 2, so item 0 is code 2 and item 2 is code
    // 4.
    cbReasonCode->addItems({QStringLiteral("2. Замена ОФД"), QStringLiteral("3. Изменение реквизитов"),
                            QStringLiteral("4. Изменение настроек ККТ")});
    auto *lblReasonCode = new QLabel(QStringLiteral("Код причины перерегистрации:"), this);
    lblReasonCode->setBuddy(cbReasonCode);
    form->addRow(lblReasonCode, cbReasonCode);
    // Starts at "0"; the validator lets in only digits, at most 20 of them.
    edtReasonCodes = new QLineEdit(QStringLiteral("0"), this);
    edtReasonCodes->setObjectName(QStringLiteral("edtReasonCodes"));
    edtReasonCodes->setMaxLength(20);
    edtReasonCodes->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtReasonCodes));
    btnReasonCodes = new QPushButton(QStringLiteral("Выбрать коды..."), this);
    btnReasonCodes->setObjectName(QStringLiteral("btnReasonCodes"));
    auto *codes = new QHBoxLayout;
    codes->addWidget(edtReasonCodes, 1);
    codes->addWidget(btnReasonCodes);
    auto *lblReasonCodes =
        new QLabel(QStringLiteral("Расширенн. коды причин изменения сведений о ККТ (ФФД 1.2):"), this);
    lblReasonCodes->setWordWrap(true);
    lblReasonCodes->setBuddy(edtReasonCodes);
    form->addRow(lblReasonCodes, codes);
    cbTimeZone = new QComboBox(this);
    cbTimeZone->setObjectName(QStringLiteral("cbTimeZone"));
    for (const char *item : kZoneItems)
        cbTimeZone->addItem(QString::fromUtf8(item));
    auto *lblTimeZone = new QLabel(QStringLiteral("Часовая зона:"), this);
    lblTimeZone->setBuddy(cbTimeZone);
    form->addRow(lblTimeZone, cbTimeZone);
    Body()->addStretch(1);

    // Made once here and reused by every click of btnReasonCodes; its code is set from the edit
    // field before each run.
    FReasonCodes = new TfmReasonCodes(nullptr, this);

    // Box 2 of the work modes is the automatic mode; clicking it enables or disables the automat
    // number field and clears the time zone choice.
    connect(chkWorkMode[2], &QCheckBox::clicked, this, [this] { UpdateAutomat(); });
    connect(cbTimeZone, &QComboBox::currentIndexChanged, this, [this] { cbTimeZoneChange(); });
    connect(btnReasonCodes, &QPushButton::clicked, this, [this] { Guarded([this] { btnReasonCodesClick(); }, this); });
    // Sets the field state and the tooltip once, before the page is first shown.
    UpdateAutomat();
    cbTimeZoneChange();
}

void TfmWorkMode::UpdateAutomat()
{
    // Because the zone is cleared here, Next writes a zone only when one was picked after the last
    // call. PageShown ends with this call, so every visit to the page starts with no zone.
    cbTimeZone->setCurrentIndex(-1);
    EnableField(edtAutomatNumber, chkWorkMode[2]->isChecked());
}

void TfmWorkMode::cbTimeZoneChange()
{
    // Index -1 (no zone) shows the prompt; index 0 shows the hint of zone 1.
    const int index = cbTimeZone->currentIndex();
    cbTimeZone->setToolTip(index < 0 ? QStringLiteral("Выберите часовой пояс, если необходимо")
                                     : TimeZoneHint(index + 1));
}

void TfmWorkMode::btnReasonCodesClick()
{
    // Text longer than 32 bits is cut to its low 32 bits, and empty text gives 0. The field is
    // rewritten only when Execute returns true.
    FReasonCodes->SetCode(quint32(edtReasonCodes->text().toULongLong() & 0xFFFFFFFFu));
    if (FReasonCodes->Execute())
        edtReasonCodes->setText(QString::number(FReasonCodes->GetCode()));
}

void TfmWorkMode::ShowBoxes()
{
    const TRegParams &params = Controller().RegParams;
    const bool ffd12 = params.FFD == FFD12;
    // Extended bits 4 to 7 and work mode bits 6 and 7 are open only under FFD 1.2; the agent row
    // is open only under FFD 1.05.
    for (int bit = 4; bit <= 7; ++bit)
        chkWorkModeEx[bit]->setEnabled(ffd12);
    chkWorkMode[6]->setEnabled(ffd12);
    chkWorkMode[7]->setEnabled(ffd12);
    for (QWidget *w : {static_cast<QWidget *>(cbReasonCode), static_cast<QWidget *>(edtReasonCodes)})
        EnableField(w, !params.FirstTime);
    btnReasonCodes->setEnabled(!params.FirstTime);
    lblAgent->setEnabled(params.FFD == FFD105);
    for (QCheckBox *box : chkAgent)
        if (box)
            box->setEnabled(params.FFD == FFD105);

    // An unchosen parameter clears every box of its row; the device values PageShown reads
    // afterwards may check some of them again.
    SetBits(chkTax, params.TaxSystem.IsChosen() ? int(params.TaxSystem) : 0);
    SetBits(chkWorkMode, params.WorkMode.IsChosen() ? int(params.WorkMode) : 0);
    // Under any FFD other than 1.2 only bits 0 to 3 are loaded, and boxes 4 to 7 keep their
    // previous state.
    if (!params.WorkModeEx.IsChosen())
        SetBits(chkWorkModeEx, 0);
    else
        SetBits(chkWorkModeEx, params.WorkModeEx, 0, ffd12 ? 7 : 3);

    // The reason code combo and its label are hidden on a first registration and when the
    // parameters mark a new FN.
    const bool reasonVisible = !params.FirstTime && !params.NewFN;
    cbReasonCode->setVisible(reasonVisible);
    if (QLabel *label = LabelOf(cbReasonCode))
        label->setVisible(reasonVisible);
}

void TfmWorkMode::PageShown()
{
    // setChecked does not emit clicked, so the automat box's connection does not fire when values
    // are loaded. UpdateAutomat therefore runs again after the device reads, or in the catch on
    // failure, so the field always matches box 2 and the time zone is left cleared.
    UpdateAutomat();
    ShowBoxes();
    const TRegParams &params = Controller().RegParams;
    try {
        RunAndDisconnect([&] {
            // Agent bits come from the parameters if chosen, else from a device table read; only
            // boxes 0 to 6 exist.
            SetBits(chkAgent, params.Agent.IsChosen() ? int(params.Agent) : ReadTableIntDef(18, 1, 16), 0, 6);
            // On a first registration nothing beyond the agent bits is read from the device.
            if (params.FirstTime)
                return;
            // For model 19 neither the automat number nor the extended modes are read from the
            // device.
            const bool model19 = IsModel19();
            if (params.OFDEnabled && !model19)
                edtAutomatNumber->setText(ReadTableStr(24, 1, 1));
            if (!model19)
                SetBits(chkWorkModeEx, ReadTableIntDef(18, 1, 21), 0, params.FFD == FFD12 ? 7 : 3);
            TZentor &driver = Driver();
            // Work modes and tax systems are taken from the device only when
            // FNGetFiscalizationResult returns 0, and only for rows the parameters leave unchosen.
            if (driver.FNGetFiscalizationResult() == 0) {
                if (!params.WorkMode.IsChosen())
                    SetBits(chkWorkMode, driver.WorkMode());
                if (!params.TaxSystem.IsChosen())
                    SetBits(chkTax, driver.TaxType());
            }
        });
    } catch (...) {
        // Restores the automat field state and the cleared zone before the error is passed on.
        UpdateAutomat();
        throw;
    }
    UpdateAutomat();
}

void TfmWorkMode::Next()
{
    TRegParams &params = Controller().RegParams;
    // These two checks throw before anything is written to the device or to the parameters.
    if (Bits(chkTax) == 0)
        throw Exception(QStringLiteral("Внимание!\r\nВыберите систему налогообложения"));
    // Empty text gives 0, and so does a number too large for 64 bits, because toULongLong returns
    // 0 when it fails.
    const quint64 reasonCodes = edtReasonCodes->text().toULongLong();
    if (params.FFD == FFD12 && !params.FirstTime && reasonCodes == 0)
        throw Exception(QStringLiteral("Внимание!\r\nНе выбрана ни один из расширенных кодов\r\n"
                                       "причин изменения сведений о ККТ.\r\n"
                                       "Если причины нет в списке, укажите \"32. Иные причины\""));
    // The device is asked about ОСУ support only when one of the three modes marked "ФФД 1.2 +
    // ОСУ" is checked.
    if (chkWorkModeEx[7]->isChecked() || chkWorkMode[6]->isChecked() || chkWorkMode[7]->isChecked())
        RunAndDisconnect([this] {
            const QString modes = QStringLiteral(" ККТ в обществ. питании,\r\n Опт. торговля с организациями и ИП,\r\n"
                                                 " ККТ с торговым автоматом.\r\nПродолжить в любом случае?");
            TZentor &driver = Driver();
            const int code = driver.FNGetOSUSupportStatus();
            // Codes 55 and 51 mean the firmware lacks the command; in any other case the FN's own
            // status is compared with 255.
            if (code == ResultUnknownCommand || code == ResultCommandNotSupported)
                ConfirmOrAbort(this, QStringLiteral("Внимание"),
                               QStringLiteral("Текущая прошивка ККТ \r\nне поддерживает следующие параметры: \r\n")
                                   + modes);
            else if (driver.FNOSUSupportStatus() == OSUNotSupported)
                ConfirmOrAbort(this, QStringLiteral("Внимание"),
                               QStringLiteral("ФН не поддерживает ОСУ.\r\nСледующие параметры не поддерживаются:\r\n")
                                   + modes);
        });
    // A zone is written only if one was picked; the zone number is index + 1, so the first item
    // writes 1.
    if (cbTimeZone->currentIndex() >= 0) {
        const int zone = cbTimeZone->currentIndex() + 1;
        RunAndDisconnect([zone] { WriteTableInt(17, 1, 66, zone); });
    }
    // The parameters are overwritten only once the checks and the device write above have gone
    // through.
    params.WorkMode = Bits(chkWorkMode);
    params.WorkModeEx = Bits(chkWorkModeEx);
    params.TaxSystem = Bits(chkTax);
    params.AutomatNumber = edtAutomatNumber->text();
    // Combo index 0..2 becomes reason code 2..4.
    params.ReasonCode = cbReasonCode->currentIndex() + 2;
    params.Agent = Bits(chkAgent);
    // Only the low 32 bits are stored, the same cut the dialog gets.
    params.ReasonCodesEx = quint32(reasonCodes & 0xFFFFFFFFu);
    // Tells the controller which page to show after this one.
    Controller().NextPageClass = PageClass<TfmFiscalizationBefore>();
}
