#pragma once
// A tiny scripted control for the cases the emulated cash register cannot
// produce: properties hold what was set (catalogue defaults at start), a method
// runs its handler when it has one and otherwise answers 0.

#include "Zentor.h"

#include <QHash>
#include <functional>
#include <memory>

class TFakeBackend : public IZentorBackend {
public:
    using Handler = std::function<int(TFakeBackend &)>;

    QVariant Get(Prop id) override { return FValues.contains(int(id)) ? FValues.value(int(id)) : PropDefault(id); }
    void Set(Prop id, const QVariant &value) override
    {
        FValues.insert(int(id), ZCoerce(PropertyInfo(id).type, value, PropName(id)));
    }
    int Call(Method id) override
    {
        const int result = FHandlers.contains(int(id)) ? FHandlers.value(int(id))(*this) : 0;
        Set(Prop::ResultCode, result);
        return result;
    }

    void On(Method id, Handler handler) { FHandlers.insert(int(id), std::move(handler)); }
    // Answers the given codes in turn, then 0.
    void Script(Method id, QList<int> codes)
    {
        auto left = std::make_shared<QList<int>>(std::move(codes));
        On(id, [left](TFakeBackend &) { return left->isEmpty() ? 0 : left->takeFirst(); });
    }
    // Model parameter n answers the given value.
    void SetModelParam(int number, const QVariant &value)
    {
        FModelParams.insert(number, value);
        On(Method::ReadModelParamValue, [](TFakeBackend &self) {
            const int n = self.Get(Prop::ModelParamNumber).toInt();
            if (!self.FModelParams.contains(n))
                return 8;
            self.Set(Prop::ModelParamValue, self.FModelParams.value(n));
            return 0;
        });
    }

private:
    QHash<int, QVariant> FValues;      // by Prop
    QHash<int, Handler> FHandlers;     // by Method
    QHash<int, QVariant> FModelParams;
};
