/*
 * Offers computer names for a chooser and remembers the names chosen, latest first, in one
 * multi-line string value of the settings store.
 */
#include "untComputerName.h"

#include "EmuWorld.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "untRegistry.h"

#include <QHostInfo>

namespace {

const QString kKey = QStringLiteral("\\SOFTWARE\\QZ\\Tests\\Travon\\A4\\Computers");
const QString kValue = QStringLiteral("Names");
constexpr int kRemembered = 10;

QStringList UsedNames()
{
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(kKey) || reg.GetDataType(kValue) != TRegDataType::String)
        return {};
    // A missing key or a value of another type gives no remembered names. Empty lines are dropped.
    return reg.ReadString(kValue).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void Remember(const QString &name)
{
    QStringList names = UsedNames();
    // A name chosen again moves to the front rather than appearing twice. The list keeps the ten
    // most recent names.
    names.removeAll(name);
    names.prepend(name);
    TRegistry reg;
    if (!reg.OpenKey(kKey, true))
        return;
    reg.WriteString(kValue, names.mid(0, kRemembered).join(QLatin1Char('\n')));
    reg.CloseKey();
}

} // namespace

QStringList ComputerNames()
{
    QStringList names{QHostInfo::localHostName()};
    // Duplicates are dropped without regard to case, so the first spelling seen stays.
    for (const QString &name : UsedNames())
        if (!names.contains(name, Qt::CaseInsensitive))
            names << name;
    // The print servers the emulated network knows.
    if (const std::shared_ptr<TEmuWorld> world = InstalledEmuWorld())
        for (const QString &name : world->PrintServers())
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
    return names;
}

QString ChooseComputerName(QWidget *parent, const QString &current)
{
    const QString name =
        Prompter().ComputerName(parent, GetRes("Укажите имя компьютера"), ComputerNames(), current).trimmed();
    // A cancelled or blank entry is not remembered.
    if (!name.isEmpty())
        Remember(name);
    return name;
}
