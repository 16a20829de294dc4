/*
 * Builds the test page. A lock test repeatedly takes the port, prints a short numbered printout
 * and releases the port, counting passes and errors. A speed test prints numbered lines and shows
 * lines per second, and a font test prints every font. The two loops run through RunLoop, each
 * with its own stop button registered by AddStopButton, and check Stopped between steps. The font
 * test is a single RunOperation.
 */
#include "fmuPrintTest.h"

#include "DriverClock.h"
#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Waits of the lock test, in milliseconds: after a port held elsewhere, and
// after each printout (so that other test benches get the port).
constexpr int kBusyWait = 100;
constexpr int kPrintoutWait = 500;
// Lines of one printout under the lock.
constexpr int kPrintoutLines = 10;

QLabel *StatLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Moves the buttons into a margin-free row widget and adds a trailing stretch, so they keep their
// size at the left.
QWidget *ButtonRow(QWidget *parent, std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QWidget(parent);
    row->setProperty("layoutOnly", true);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : buttons) {
        b->setParent(row);
        layout->addWidget(b);
    }
    layout->addStretch(1);
    return row;
}

} // namespace

TfmPrintTest::TfmPrintTest(QWidget *parent) : TLoopPage(parent)
{
    setObjectName(QStringLiteral("fmPrintTest"));
    setWindowTitle(GetRes("Тесты"));
    TTextForm form(this);
    QWidget *c = form.Content();

    auto *lockGroup = new QGroupBox(GetRes("Печать с блокировкой"), c);
    lockGroup->setObjectName(QStringLiteral("gbPrintWithLock"));
    lockGroup->setProperty("layoutOnly", true);
    auto *lockLayout = new QVBoxLayout(lockGroup);
    TTextForm stats(lockGroup);
    QWidget *s = stats.Content();
    lblRepCount = StatLabel(s, "lblRepCount");
    lblErrCount = StatLabel(s, "lblErrCount");
    lblSpeed = StatLabel(s, "lblSpeed");
    lblErrRate = StatLabel(s, "lblErrRate");
    lblTestTime = StatLabel(s, "lblTestTime");
    lblCommandTime = StatLabel(s, "lblCommandTime");
    stats.Row(GetRes("Количество повторов:"), lblRepCount);
    stats.Row(GetRes("Количество ошибок:"), lblErrCount);
    stats.Row(GetRes("Скорость, команд/c:"), lblSpeed);
    stats.Row(GetRes("Процент ошибок:"), lblErrRate);
    stats.Row(GetRes("Время теста, секунд:"), lblTestTime);
    stats.Row(GetRes("Время команды, мс.:"), lblCommandTime);
    chbStopOnError = CreateCheckBox(s, "chbStopOnError", "Остановка при ошибке", false);
    stats.Wide(chbStopOnError);
    lockLayout->addWidget(s);
    btnStartPrintWithLock = CreateButton(lockGroup, QStringLiteral("btnStartPrintWithLock"), GetRes("Начать"),
                                         QStringLiteral("LockPort"));
    btnStopPrintWithLock = CreateButton(lockGroup, QStringLiteral("btnStopPrintWithLock"), GetRes("Прервать"));
    lockLayout->addWidget(ButtonRow(lockGroup, {btnStartPrintWithLock, btnStopPrintWithLock}));
    form.Wide(lockGroup);

    auto *speedGroup = new QGroupBox(GetRes("Тест скорости печати"), c);
    speedGroup->setObjectName(QStringLiteral("gbPrintSpeed"));
    speedGroup->setProperty("layoutOnly", true);
    auto *speedLayout = new QVBoxLayout(speedGroup);
    TTextForm speed(speedGroup);
    sePrintCount = CreateSpinEdit(speed.Content(), "sePrintCount", 1, 99999, 1);
    speed.Row(GetRes("Количество строк:"), sePrintCount);
    lblSpeedPrinting = StatLabel(speed.Content(), "lblSpeedPrinting");
    speed.Row(GetRes("Скорость печати, строк/сек:"), lblSpeedPrinting);
    speedLayout->addWidget(speed.Content());
    btnPrintSpeedTest = CreateButton(speedGroup, QStringLiteral("btnPrintSpeedTest"), GetRes("Тест скорости печати"),
                                     QStringLiteral("PrintString"));
    btnStopSpeedTest = CreateButton(speedGroup, QStringLiteral("btnStopSpeedTest"), GetRes("Прервать"));
    speedLayout->addWidget(ButtonRow(speedGroup, {btnPrintSpeedTest, btnStopSpeedTest}));
    form.Wide(speedGroup);

    auto *buttons = new QVBoxLayout;
    btnPrintFontTest = CreateButton(this, QStringLiteral("btnPrintFontTest"), GetRes("Тест печати шрифтов"),
                                    QStringLiteral("PrintStringWithFont"));
    buttons->addWidget(btnPrintFontTest);
    FormWithButtons(this, c, buttons);

    AddStopButton(btnStopPrintWithLock);
    AddStopButton(btnStopSpeedTest);
    connect(btnStartPrintWithLock, &QPushButton::clicked, this, [this] { btnStartPrintWithLockClick(); });
    connect(btnPrintSpeedTest, &QPushButton::clicked, this, [this] { btnPrintSpeedTestClick(); });
    connect(btnPrintFontTest, &QPushButton::clicked, this, [this] { btnPrintFontTestClick(); });
}

// Runs with the port already locked. It prints a separator of 31 dashes, then up to ten numbered
// lines tagged with this process's id, then feeds and makes a partial cut. The first non-zero
// PrintString result ends the lines early and is returned. The port is unlocked and 500 ms waited
// whether the method returns or throws; a thrown exception is passed on.
int TfmPrintTest::PrintWithLock()
{
    TDriver &d = Driver();
    int result = 0;
    try {
        const qint64 pid = QCoreApplication::applicationPid();
        d.setStringForPrinting(QString(31, QLatin1Char('-')));
        d.PrintString();
        d.WaitForPrinting();
        for (int line = 1; line <= kPrintoutLines; ++line) {
            d.setStringForPrinting(GetRes("%1: Строка для печати(ID:%2)").arg(line).arg(pid));
            result = d.PrintString();
            d.WaitForPrinting();
            if (result != 0)
                break;
        }
        // A printout cut short by a non-zero result is still fed and cut.
        d.setCutType(1);
        d.FeedDocument();
        d.CutCheck();
    } catch (...) {
        d.UnlockPort();
        PageWait(kPrintoutWait);
        throw;
    }
    d.UnlockPort();
    PageWait(kPrintoutWait);
    return result;
}

void TfmPrintTest::btnStartPrintWithLockClick()
{
    RunLoop(btnStopPrintWithLock, [this] {
        TDriver &d = Driver();
        // The counters and result carry across passes; when LockPort throws, the value left from
        // the previous pass decides which branch runs.
        int repetitions = 0, errors = 0, result = 0;
        const QDateTime start = DriverNow();
        const auto stopped = [this] { return Stopped(); };
        try {
            while (!Stopped()) {
                ++repetitions;
                try {
                    result = d.LockPort();
                } catch (const std::exception &) {
                    // The result stays as it was.
                }
                // A non-zero value is reset before the error check, so a busy pass never counts as
                // an error; the 100 ms wait ends early on a stop request.
                if (result != 0) {
                    // The port is held by another test bench: not an error.
                    result = 0;
                    PageWait(kBusyWait, stopped);
                } else {
                    result = PrintWithLock();
                }
                if (result != 0)
                    ++errors;
                const qint64 elapsed = PageElapsed(start);
                // A pass that ends in the same millisecond as the start skips the labels and the
                // stop-on-error check, which avoids dividing by zero.
                if (elapsed == 0)
                    continue;
                lblRepCount->setText(QString::number(repetitions));
                lblErrCount->setText(QString::number(errors));
                // Worked numbers: 50 passes with 2 errors in 25000 ms show 2 commands/s
                // (50*1000/25000), 4.00 % errors, 25 s of test time and 500 ms per command.
                lblSpeed->setText(QString::number(qint64(repetitions) * 1000 / elapsed));
                lblErrRate->setText(QString::asprintf("%.2f", errors * 100.0 / repetitions));
                lblTestTime->setText(QString::number(elapsed / 1000));
                lblCommandTime->setText(QString::number(elapsed / repetitions));
                // Handling events here lets a stop click register between passes.
                QCoreApplication::processEvents();
                if (result != 0 && chbStopOnError->isChecked())
                    break;
            }
        } catch (...) {
            // The connection is dropped on both the normal and the exception path, and the
            // exception is then rethrown out of the loop body.
            d.Disconnect();
            throw;
        }
        d.Disconnect();
    });
}

void TfmPrintTest::btnPrintSpeedTestClick()
{
    RunLoop(btnStopSpeedTest, [this] {
        TDriver &d = Driver();
        double speed = 0;
        lblSpeedPrinting->clear();
        QCoreApplication::processEvents();
        const int count = sePrintCount->value();
        const QDateTime start = DriverNow();
        d.setFontType(1);
        d.setUseReceiptRibbon(true);
        d.setUseJournalRibbon(false);
        for (int line = 1; line <= count && !Stopped(); ++line) {
            d.setStringForPrinting(QStringLiteral("%1 %2").arg(GetRes("Строка "), QString::number(line)));
            if (d.PrintString() != 0)
                break;
            const qint64 elapsed = PageElapsed(start);
            // Until a millisecond has passed, speed keeps its previous value, which is 0 on the
            // first line.
            if (elapsed > 0)
                speed = line * 1000.0 / elapsed;
            lblSpeedPrinting->setText(QString::asprintf("%.3f", speed));
            QCoreApplication::processEvents();
        }
    });
}

void TfmPrintTest::btnPrintFontTestClick()
{
    RunOperation([] {
        TDriver &d = Driver();
        // 110 digits, cut for each font to the number of characters that fit on a line.
        const QString digits = QStringLiteral("0123456789").repeated(11);
        d.setUseReceiptRibbon(true);
        d.setUseJournalRibbon(false);
        d.setFontType(1);
        Check(d.GetFontMetrics());
        const int fonts = d.FontCount();
        for (int font = 1; font <= fonts; ++font) {
            d.setFontType(font);
            Check(d.GetFontMetrics());
            // Characters per line are the print width divided by the character width, for example
            // 576/12 = 48; a character width of zero falls back to 40.
            const int width = d.CharWidth() > 0 ? d.PrintWidth() / d.CharWidth() : 40;
            d.setStringForPrinting(QStringLiteral("%1 %2").arg(GetRes("Шрифт")).arg(font));
            Check(d.PrintStringWithFont());
            d.setStringForPrinting(digits.left(width));
            Check(d.PrintStringWithFont());
        }
    });
}
