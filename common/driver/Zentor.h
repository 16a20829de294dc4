#pragma once
// The driver control: catalogue ids, the backend seam, the factory and the
// typed wrapper TZentor, all generated from Catalogue.def.

#include "ZentorTypes.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <memory>

enum class Prop : int {
#define ZENTOR_PROPERTY(Name, Type, Default) Name,
#define ZENTOR_METHOD(Name)
#include "Catalogue.def"
#undef ZENTOR_PROPERTY
#undef ZENTOR_METHOD
    Count_
};

enum class Method : int {
#define ZENTOR_PROPERTY(Name, Type, Default)
#define ZENTOR_METHOD(Name) Name,
#include "Catalogue.def"
#undef ZENTOR_PROPERTY
#undef ZENTOR_METHOD
    Count_
};

constexpr int PropCount = int(Prop::Count_);
constexpr int MethodCount = int(Method::Count_);

struct PropInfo {
    Prop id;
    const char *name;
    ZType type;
    QVariant (*defaultValue)();
};

struct MethodInfo {
    Method id;
    const char *name;
};

const PropInfo &PropertyInfo(Prop id);
const MethodInfo &MethodInfoOf(Method id);
const QString &PropName(Prop id);
const QString &MethodName(Method id);
// Lookup by name, ignoring letter case as the automation layer does; null when unknown.
const PropInfo *FindProperty(QStringView name);
const MethodInfo *FindMethod(QStringView name);
// The default value of every property, in catalogue order.
QVariant PropDefault(Prop id);

// One driver control instance. Implementations: the emulated cash register
// (default), the recording wrapper of tests, the real control elsewhere.
// A backend instance is used by one thread at a time.
class IZentorBackend {
public:
    virtual ~IZentorBackend() = default;
    // Values are of the property's catalogue type; a wrong type raises EOleError.
    virtual QVariant Get(Prop id) = 0;
    virtual void Set(Prop id, const QVariant &value) = 0;
    // Runs a method and returns its result code.
    virtual int Call(Method id) = 0;
};

using ZentorBackendFactory = std::function<std::shared_ptr<IZentorBackend>()>;

// Installs the factory that creates control instances; returns the previous one.
ZentorBackendFactory SetZentorBackendFactory(ZentorBackendFactory factory);
// A new control instance; raises EOleError when no control is installed.
std::shared_ptr<IZentorBackend> CreateZentorBackend();

// The typed wrapper of the control.
class TZentor {
public:
    TZentor();                                             // a new instance from the factory
    explicit TZentor(std::shared_ptr<IZentorBackend> backend);
    virtual ~TZentor();
    TZentor(const TZentor &) = delete;
    TZentor &operator=(const TZentor &) = delete;

    const std::shared_ptr<IZentorBackend> &Backend() const { return FBackend; }

    // Access by name, as the automation interface offers it.
    QVariant GetPropertyByName(const QString &name) const;
    void SetPropertyByName(const QString &name, const QVariant &value);
    int CallMethodByName(const QString &name);

#define ZENTOR_PROPERTY(Name, Type, Default)                                                    \
    zentor::TypeOf<ZType::Type>::value_type Name() const                                       \
    {                                                                                           \
        return zentor::TypeOf<ZType::Type>::From(FBackend->Get(Prop::Name));                   \
    }                                                                                           \
    void set##Name(const zentor::TypeOf<ZType::Type>::value_type &value)                       \
    {                                                                                           \
        FBackend->Set(Prop::Name, zentor::ToVariant<ZType::Type>(value));                      \
    }
#define ZENTOR_METHOD(Name) \
    int Name() { return FBackend->Call(Method::Name); }
#include "Catalogue.def"
#undef ZENTOR_PROPERTY
#undef ZENTOR_METHOD

private:
    std::shared_ptr<IZentorBackend> FBackend;
};
