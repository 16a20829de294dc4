/*
 * Builds the dialog of reason codes. A static table pairs each bit with a text marked for
 * translation; ReasonCodes turns it into translated entries, and the constructor makes one tagged
 * check box per entry inside a scroll area. SetCode and GetCode map a 32-bit mask to and from the
 * boxes through each box's "tag" property, so the bit numbers need not be contiguous. Execute
 * either runs the dialog modally or, when a hook is set, hands the dialog to that hook instead.
 * Control values are loaded from the store at the end of construction and saved back in the
 * destructor.
 */
#include "fmuReasonCodes.h"

#include "LangUtils.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <utility>

namespace {

// A bit of the code mask and its text. The text is only marked for translation here; ReasonCodes
// passes it through GetRes when the list is built.
struct TReasonText {
    int bit;
    const char *text;
};

// The order of this table is the order of the check boxes. Bits 22 to 30 have no entry, so SetCode
// ignores them and GetCode never sets them. Each bit must appear only once, because Box returns
// the first box with a matching tag.
const TReasonText kReasons[] = {
    {0, QT_TRANSLATE_NOOP("TravonTst", "Замена фискального накопителя")},
    {1, QT_TRANSLATE_NOOP("TravonTst", "Замена оператора фискальных данных")},
    {2, QT_TRANSLATE_NOOP("TravonTst", "Изменение наименования пользователя контрольно-кассовой техники")},
    {3, QT_TRANSLATE_NOOP("TravonTst", "Изменение адреса и (или) места установки (применения) контрольно-кассовой техники")},
    {4, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из автономного режима в режим передачи данных")},
    {5, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из режима передачи данных в автономный режим")},
    {6, QT_TRANSLATE_NOOP("TravonTst", "Изменение версии модели ККТ")},
    {7, QT_TRANSLATE_NOOP("TravonTst", "Изменение перечня систем налогообложения, применяемых при осуществлении расчетов")},
    {8, QT_TRANSLATE_NOOP("TravonTst", "Изменение номера автоматического устройства для расчетов, в составе которого применяется ККТ")},
    {9, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из автоматического режима в неавтоматический режим (осуществление расчетов кассиром)")},
    {10, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из неавтоматического режима (осуществление расчетов кассиром) в автоматический режим")},
    {11, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из режима, не позволяющего формировать БСО, в режим, позволяющий формировать БСО")},
    {12, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из режима, позволяющего формировать БСО, в режим, не позволяющий формировать БСО")},
    {13, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из режима расчетов в сети Интернет (позволяющего не печатать кассовый чек и БСО) в режим, позволяющий печатать кассовый чек и БСО")},
    {14, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из режима, позволяющего печатать кассовый чек и БСО, в режим расчетов в сети Интернет (позволяющего не печатать кассовый чек и БСО)")},
    {15, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из режима, позволяющего оказывать услуги платежного агента (субагента) или банковского платежного агента, в режим, не позволяющий оказывать услуги платежного агента (субагента) или банковского платежного агента")},
    {16, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из режима, не позволяющего оказывать услуги платежного агента (субагента) или банковского платежного агента в режим, позволяющий оказывать услуги платежного агента (субагента) или банковского платежного агента")},
    {17, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из режима, позволяющего применять ККТ при приеме ставок и выплате денежных средств в виде выигрыша при осуществлении деятельности по проведению азартных игр, в режим, не позволяющий применять ККТ при приеме ставок и выплате денежных средств в виде выигрыша при осуществлении деятельности по проведению азартных игр")},
    {18, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из режима, не позволяющего применять ККТ при приеме ставок и выплате денежных средств в виде выигрыша при осуществлении деятельности по проведению азартных игр, в режим, позволяющий применять ККТ при приеме ставок и выплате денежных средств в виде выигрыша при осуществлении деятельности по проведению азартных игр")},
    {19, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из режима, позволяющего применять ККТ при приеме денежных средств при реализации лотерейных билетов, электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных средств в виде выигрыша при осуществлении деятельности по проведению лотерей, в режим, не позволяющий применять ККТ при приеме денежных средств при реализации лотерейных билетов, электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных средств в виде выигрыша при осуществлении деятельности по проведению лотерей")},
    {20, QT_TRANSLATE_NOOP("TravonTst", "Перевод ККТ из режима, не позволяющего применять ККТ при приеме денежных средств при реализации лотерейных билетов, электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных средств в виде выигрыша при осуществлении деятельности по проведению лотерей, в режим, позволяющий применять ККТ при приеме денежных средств при реализации лотерейных билетов, электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных средств в виде выигрыша при осуществлении деятельности по проведению лотерей")},
    {21, QT_TRANSLATE_NOOP("TravonTst", "Изменение версии ФФД")},
    {31, QT_TRANSLATE_NOOP("TravonTst", "Иные причины")},
};

// A function-local static, so the hook exists on first use. It is empty by default, which makes
// Execute show the dialog.
TReasonCodesHook &Hook()
{
    static TReasonCodesHook hook;
    return hook;
}

} // namespace

// Builds a new list on every call, so the texts follow the translation in force at that moment.
QList<TReasonCode> ReasonCodes()
{
    QList<TReasonCode> list;
    for (const TReasonText &reason : kReasons)
        list.append({reason.bit, GetRes(reason.text)});
    return list;
}

// Installs Hook and returns the one it replaces, so a test can restore it afterwards. Passing an
// empty function switches Execute back to the modal dialog.
TReasonCodesHook SetReasonCodesHook(TReasonCodesHook hook)
{
    return std::exchange(Hook(), std::move(hook));
}

TfmReasonCodes::TfmReasonCodes(std::shared_ptr<IFormSettingsStore> store, QWidget *parent)
    : QDialog(parent), FStore(std::move(store))
{
    setObjectName(QStringLiteral("fmReasonCodes"));
    setWindowTitle(GetRes("Коды причин изменения сведений о ККТ"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(736);
    auto *layout = new QVBoxLayout(this);
    FScrollBox = new QScrollArea(this);
    FScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FScrollBox->setWidgetResizable(true);
    auto *content = new QWidget(FScrollBox);
    content->setObjectName(QStringLiteral("pnlCodes"));
    auto *boxes = new QVBoxLayout(content);
    for (const TReasonCode &reason : ReasonCodes()) {
        // Captions are numbered from 1: bit 0 reads "1. …" and bit 31 reads "32. …". The bit
        // itself goes into the "tag" property, which Box and GetCode read back.
        auto *box = new QCheckBox(QStringLiteral("%1. %2").arg(reason.bit + 1).arg(reason.text), content);
        box->setObjectName(QStringLiteral("chkCode%1").arg(reason.bit));
        box->setProperty("tag", reason.bit);
        boxes->addWidget(box);
        FBoxes.append(box);
    }
    // The stretch keeps the boxes packed at the top when the area is taller than they are.
    boxes->addStretch();
    FScrollBox->setWidget(content);
    // Wheel events on the viewport go to eventFilter before the scroll area handles them.
    FScrollBox->viewport()->installEventFilter(this);
    layout->addWidget(FScrollBox, 1);
    auto *btnOk = new QPushButton(GetRes("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &TfmReasonCodes::btnOkClick);
    layout->addWidget(btnOk, 0, Qt::AlignRight);
    // Every reason shows whole: the dialog is as wide as the longest one.
    FScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The minimum width is the content's natural width plus the vertical scroll bar and both frame
    // edges. With the horizontal bar off, this keeps the longest reason from being clipped.
    FScrollBox->setMinimumWidth(content->sizeHint().width() + FScrollBox->verticalScrollBar()->sizeHint().width()
                                + 2 * FScrollBox->frameWidth());
    // The dialog gets at least 736 by 560 pixels. It is then shrunk to the primary screen's
    // available area and centred there. Without a primary screen, the size stays as set and the
    // position is not changed.
    resize(qMax(736, minimumSizeHint().width()), 560);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        resize(size().boundedTo(screen->availableGeometry().size()));
        move(screen->availableGeometry().center() - rect().center());
    }
    // Loading comes after every box exists and is named, under the prefix "fmReasonCodes". A null
    // store means nothing is loaded here and nothing is saved in the destructor.
    if (FStore)
        FStore->Load(objectName(), this);
}

TfmReasonCodes::~TfmReasonCodes()
{
    // An exception must not leave a destructor, so any failure of Save is swallowed.
    if (FStore) {
        try {
            FStore->Save(objectName(), this);
        } catch (...) {
            // a settings store that cannot be written loses the values, no more
        }
    }
}

// A linear search by tag. It returns nullptr for a bit with no box, which is how SetCode skips the
// unused bits.
QCheckBox *TfmReasonCodes::Box(int bit) const
{
    for (QCheckBox *box : FBoxes)
        if (box->property("tag").toInt() == bit)
            return box;
    return nullptr;
}

void TfmReasonCodes::SetCode(quint32 code)
{
    // Code 0x80000003 checks the boxes of bits 0, 1 and 31 and clears all the others. Set bits
    // that have no box are dropped.
    for (int bit = 0; bit < 32; ++bit)
        if (QCheckBox *box = Box(bit))
            box->setChecked((code >> bit) & 1u);
}

quint32 TfmReasonCodes::GetCode() const
{
    quint32 code = 0;
    // Only tagged boxes contribute, so a mask passed through SetCode and GetCode loses every bit
    // outside 0–21 and 31. Bit 31 yields 0x80000000, which is why the shift is done on an unsigned
    // value.
    for (const QCheckBox *box : FBoxes)
        if (box->isChecked())
            code |= 1u << box->property("tag").toInt();
    return code;
}

bool TfmReasonCodes::Execute()
{
    // With a hook set, the dialog is never shown; the hook's answer is returned as it is.
    if (Hook())
        return Hook()(*this);
    // Only btnOkClick accepts the dialog; closing the window rejects it, so Execute returns false.
    return exec() == QDialog::Accepted;
}

void TfmReasonCodes::btnOkClick()
{
    accept();
}

bool TfmReasonCodes::eventFilter(QObject *watched, QEvent *event)
{
    // The angle delta is applied directly as pixels: a common notch of 120 eighths of a degree
    // scrolls 120 pixels. The vertical delta is used first, and a purely horizontal wheel falls
    // back to x. Returning true keeps the scroll area from scrolling a second time.
    if (watched == FScrollBox->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int delta = wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
        QScrollBar *bar = (wheel->modifiers() & Qt::ShiftModifier) ? FScrollBox->horizontalScrollBar()
                                                                   : FScrollBox->verticalScrollBar();
        bar->setValue(bar->value() - delta);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
