#pragma once
// Value types of the driver control's properties.

#include "ValueTypes.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cmath>
#include <cstdint>

enum class ZType { Integer, WideString, WordBool, Currency, Double, DateTime, Variant };

const char *ZTypeName(ZType type);


namespace zentor {

// How each catalogue type is held in a QVariant and read back from one.
template <ZType K> struct TypeOf;
template <> struct TypeOf<ZType::Integer> {
    using value_type = int;
    static int From(const QVariant &v) { return v.toInt(); }
};
template <> struct TypeOf<ZType::WideString> {
    using value_type = QString;
    static QString From(const QVariant &v) { return v.toString(); }
};
template <> struct TypeOf<ZType::WordBool> {
    using value_type = bool;
    static bool From(const QVariant &v) { return v.toBool(); }
};
template <> struct TypeOf<ZType::Currency> {
    using value_type = ::Currency;
    static ::Currency From(const QVariant &v) { return v.value<::Currency>(); }
};
template <> struct TypeOf<ZType::Double> {
    using value_type = double;
    static double From(const QVariant &v) { return v.toDouble(); }
};
template <> struct TypeOf<ZType::DateTime> {
    using value_type = ::TDateTime;
    static ::TDateTime From(const QVariant &v) { return v.value<::TDateTime>(); }
};
template <> struct TypeOf<ZType::Variant> {
    using value_type = QVariant;
    static QVariant From(const QVariant &v) { return v; }
};

template <ZType K> QVariant ToVariant(const typename TypeOf<K>::value_type &value)
{
    return QVariant::fromValue(value);
}

} // namespace zentor

// Converts a value to the property type as the automation layer does; a value
// that does not convert raises EOleError ("type mismatch").
QVariant ZCoerce(ZType type, const QVariant &value, const QString &propertyName);
