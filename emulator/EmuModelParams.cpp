// Model parameters: the numbered values the driver reports for the model.

#include "EmuDispatch.h"
#include "EmuPeripherals.h"
#include "EmuResultCodes.h"

namespace {

// A value a test set on the device overrides the model's.
QVariant ValueOf(TEmuCall &call, const TEmuModelParam &param)
{
    const QVariant value = call.Device().ModelParamOverrideLocked(param.number);
    if (QVariant fitted; !value.isValid() && emu::PeripheralModelParam(call, param.number, fitted))
        return fitted;
    return value.isValid() ? value : param.value;
}

int ReadModelParamValue(TEmuCall &call)
{
    const TEmuModelParam *param = call.Model().Param(call.Int(Prop::ModelParamNumber));
    if (!param)
        return emu::ResBadParameter;
    call.Set(Prop::ModelParamValue, ValueOf(call, *param));
    return emu::ResOk;
}

// By index, 0 to ModelParamCount - 1 (GetDeviceMetrics reports the count).
int ReadModelParam(TEmuCall &call)
{
    const QList<TEmuModelParam> &params = call.Model().params;
    const int index = call.Int(Prop::ModelParamIndex);
    if (index < 0 || index >= params.size())
        return emu::ResBadParameter;
    const TEmuModelParam &param = params[index];
    call.Set(Prop::ModelParamNumber, param.number);
    call.Set(Prop::ModelParamDescription, param.description);
    call.Set(Prop::ModelParamValue, ValueOf(call, param));
    return emu::ResOk;
}

// The driver knows the model's parameters once it reaches the device; no
// command is sent for them.
const TEmuMethodDef kMethods[] = {
    {Method::ReadModelParamValue, 0, TEmuAccess::None, ReadModelParamValue},
    {Method::ReadModelParam, 0, TEmuAccess::None, ReadModelParam},
};

} // namespace

std::span<const TEmuMethodDef> EmuModelParamMethods() { return kMethods; }

QVariant EmuModelParam(TEmuCall &call, int number)
{
    const TEmuModelParam *param = call.Model().Param(number);
    return param ? ValueOf(call, *param) : QVariant();
}
