/*
 * Builds the property table and the method table by including Catalogue.def twice with different
 * macro definitions, and PropertyInfo and MethodInfoOf index these tables by the numeric value of
 * the id. Names are found case-insensitively through lowercase hashes built on first use. TZentor
 * resolves a name to an id, coerces set values to the property's declared type with ZCoerce, and
 * forwards the access to its backend. Backends come from one process-wide factory under a mutex;
 * creation copies the factory under the lock, runs it outside, and throws EOleError when no
 * factory is installed or it yields nothing.
 */
#include "Zentor.h"
#include "Errors.h"

#include <QCoreApplication>
#include <QHash>
#include <array>
#include <mutex>

namespace {

const std::array<PropInfo, PropCount> &PropTable()
{
    static const std::array<PropInfo, PropCount> table = {{
#define ZENTOR_PROPERTY(Name, Type, Default) \
    {Prop::Name, #Name, ZType::Type, []() { return zentor::ToVariant<ZType::Type>(Default); }},
#define ZENTOR_METHOD(Name)
#include "Catalogue.def"
#undef ZENTOR_PROPERTY
#undef ZENTOR_METHOD
    }};
    return table;
}

const std::array<MethodInfo, MethodCount> &MethodTable()
{
    static const std::array<MethodInfo, MethodCount> table = {{
#define ZENTOR_PROPERTY(Name, Type, Default)
#define ZENTOR_METHOD(Name) {Method::Name, #Name},
#include "Catalogue.def"
#undef ZENTOR_PROPERTY
#undef ZENTOR_METHOD
    }};
    return table;
}

template <typename Info, std::size_t N>
QHash<QString, const Info *> IndexByName(const std::array<Info, N> &table)
{
    QHash<QString, const Info *> index;
    // Keys are lowercased, so if two names differ only in case, the later one in the table
    // replaces the earlier in the hash.
    for (const Info &info : table)
        index.insert(QString::fromLatin1(info.name).toLower(), &info);
    return index;
}

template <std::size_t N>
std::array<QString, N> NamesOf(const auto &table)
{
    std::array<QString, N> names;
    for (std::size_t i = 0; i < N; ++i)
        names[i] = QString::fromLatin1(table[i].name);
    return names;
}

std::mutex factoryMutex;
ZentorBackendFactory installedFactory;

} // namespace

const char *ZTypeName(ZType type)
{
    switch (type) {
    case ZType::Integer: return "Integer";
    case ZType::WideString: return "WideString";
    case ZType::WordBool: return "WordBool";
    case ZType::Currency: return "Currency";
    case ZType::Double: return "Double";
    case ZType::DateTime: return "TDateTime";
    case ZType::Variant: return "Variant";
    }
    // Reached only for a value outside the enumerators listed above.
    return "?";
}

QVariant ZCoerce(ZType type, const QVariant &value, const QString &propertyName)
{
    auto mismatch = [&]() {
        return EOleError(QCoreApplication::translate("TravonTst", "Несоответствие типа: свойство %1 (%2)")
                             .arg(propertyName, QString::fromLatin1(ZTypeName(type))));
    };
    const int id = value.metaType().id();
    bool ok = true;
    switch (type) {
    case ZType::Integer: {
        if (id == QMetaType::Bool)
            return QVariant(value.toBool() ? -1 : 0);
        if (id == QMetaType::QString) {
            int v = value.toString().trimmed().toInt(&ok);
            if (!ok) throw mismatch();
            return QVariant(v);
        }
        if (id == QMetaType::Double) {
            double d = value.toDouble();
            // Non-finite doubles and doubles outside the int range are rejected; lround rounds
            // halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
            if (!std::isfinite(d) || d > 2147483647.0 || d < -2147483648.0) throw mismatch();
            return QVariant(int(std::lround(d)));
        }
        if (id == qMetaTypeId<Currency>()) {
            return QVariant(int(std::lround(value.value<Currency>().ToDouble())));
        }
        // Any other type goes through toLongLong; for example, 3000000000 converts but fails the
        // int range check.
        qlonglong v = value.toLongLong(&ok);
        if (!ok || v > 2147483647LL || v < -2147483648LL) throw mismatch();
        return QVariant(int(v));
    }
    case ZType::WideString:
        if (id == qMetaTypeId<Currency>())
            return QVariant(QString::number(value.value<Currency>().ToDouble()));
        if (!value.canConvert<QString>()) throw mismatch();
        return QVariant(value.toString());
    case ZType::WordBool:
        if (id == QMetaType::Bool) return value;
        if (id == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            // "TRUE" or "false" in any case are accepted; otherwise the text must be an integer,
            // and any non-zero integer means true, so "yes" is rejected.
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return QVariant(true);
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return QVariant(false);
            int v = s.toInt(&ok);
            if (!ok) throw mismatch();
            return QVariant(v != 0);
        }
        {
            qlonglong v = value.toLongLong(&ok);
            if (!ok) throw mismatch();
            return QVariant(v != 0);
        }
    case ZType::Currency: {
        if (id == qMetaTypeId<Currency>()) return value;
        double d = 0;
        if (id == QMetaType::QString)
            d = value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        else
            d = value.toDouble(&ok);
        // Conversion failures, non-finite values and magnitudes above 922337203685477.0 are
        // rejected.
        if (!ok || !std::isfinite(d) || std::fabs(d) > 922337203685477.0) throw mismatch();
        return QVariant::fromValue(Currency::FromDouble(d));
    }
    case ZType::Double: {
        double d = 0;
        if (id == qMetaTypeId<Currency>()) d = value.value<Currency>().ToDouble();
        else if (id == qMetaTypeId<TDateTime>()) d = value.value<TDateTime>().days;
        else if (id == QMetaType::QString)
            d = value.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        else d = value.toDouble(&ok);
        if (!ok) throw mismatch();
        return QVariant(d);
    }
    case ZType::DateTime: {
        if (id == qMetaTypeId<TDateTime>()) return value;
        // Any value that converts to a number becomes a TDateTime with that number as its days.
        double d = value.toDouble(&ok);
        if (!ok) throw mismatch();
        return QVariant::fromValue(TDateTime{d});
    }
    case ZType::Variant:
        // Variant properties take the value untouched.
        return value;
    }
    throw mismatch();
}

// at() throws std::out_of_range for an id past the end of the table.
const PropInfo &PropertyInfo(Prop id) { return PropTable().at(std::size_t(id)); }
const MethodInfo &MethodInfoOf(Method id) { return MethodTable().at(std::size_t(id)); }

const QString &PropName(Prop id)
{
    // The names are converted to QString once and returned by reference from then on.
    static const auto names = NamesOf<PropCount>(PropTable());
    return names.at(std::size_t(id));
}

const QString &MethodName(Method id)
{
    static const auto names = NamesOf<MethodCount>(MethodTable());
    return names.at(std::size_t(id));
}

const PropInfo *FindProperty(QStringView name)
{
    static const auto index = IndexByName(PropTable());
    // The query is lowercased too, so "tablenumber" and "TableNumber" find the same entry.
    return index.value(name.toString().toLower(), nullptr);
}

const MethodInfo *FindMethod(QStringView name)
{
    static const auto index = IndexByName(MethodTable());
    return index.value(name.toString().toLower(), nullptr);
}

QVariant PropDefault(Prop id) { return PropertyInfo(id).defaultValue(); }

// Returns the factory replaced, which may be empty; an empty argument leaves no factory installed.
ZentorBackendFactory SetZentorBackendFactory(ZentorBackendFactory factory)
{
    std::lock_guard<std::mutex> lock(factoryMutex);
    std::swap(installedFactory, factory);
    return factory;
}

std::shared_ptr<IZentorBackend> CreateZentorBackend()
{
    // The factory is copied so that it runs without holding the mutex, and other threads may
    // install or create while it runs.
    ZentorBackendFactory factory;
    {
        std::lock_guard<std::mutex> lock(factoryMutex);
        factory = installedFactory;
    }
    if (!factory)
        throw EOleError(QCoreApplication::translate("TravonTst", "Класс не зарегистрирован"));
    auto backend = factory();
    if (!backend)
        throw EOleError(QCoreApplication::translate("TravonTst", "Класс не зарегистрирован"));
    return backend;
}

// Uses whichever factory is installed at construction, and throws whenever CreateZentorBackend
// throws.
TZentor::TZentor() : FBackend(CreateZentorBackend()) {}
TZentor::TZentor(std::shared_ptr<IZentorBackend> backend) : FBackend(std::move(backend))
{
    if (!FBackend)
        throw EOleError(QCoreApplication::translate("TravonTst", "Класс не зарегистрирован"));
}
TZentor::~TZentor() = default;

static EOleError UnknownName(const QString &name)
{
    return EOleError(QCoreApplication::translate("TravonTst", "Неизвестное имя: %1").arg(name));
}

QVariant TZentor::GetPropertyByName(const QString &name) const
{
    const PropInfo *info = FindProperty(name);
    // An unknown name throws EOleError quoting the name as the caller spelled it.
    if (!info) throw UnknownName(name);
    return FBackend->Get(info->id);
}

void TZentor::SetPropertyByName(const QString &name, const QVariant &value)
{
    const PropInfo *info = FindProperty(name);
    if (!info) throw UnknownName(name);
    // The mismatch message uses the catalogue's spelling of the name; a failed coercion throws
    // before the backend is touched.
    FBackend->Set(info->id, ZCoerce(info->type, value, PropName(info->id)));
}

int TZentor::CallMethodByName(const QString &name)
{
    const MethodInfo *info = FindMethod(name);
    if (!info) throw UnknownName(name);
    // A method's result code is returned as the backend gives it, with no coercion.
    return FBackend->Call(info->id);
}
