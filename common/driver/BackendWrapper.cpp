/*
 * Checks that a wrapper has an instance to wrap, and chains a wrapping factory onto whatever
 * factory was installed before it.
 */
#include "BackendWrapper.h"

#include <QCoreApplication>

TBackendWrapper::TBackendWrapper(std::shared_ptr<IZentorBackend> inner)
    : FInner(std::move(inner)), FExchange(dynamic_cast<const IZentorExchange *>(FInner.get()))
{
    if (!FInner)
        throw EOleError(QCoreApplication::translate("TravonTst", "Класс не зарегистрирован"));
}

ZentorBackendFactory WrapZentorBackendFactory(ZentorBackendWrap wrap)
{
    // The wrapper takes the factory it replaces from the swap.
    auto inner = std::make_shared<ZentorBackendFactory>();
    *inner = SetZentorBackendFactory([inner, wrap = std::move(wrap)]() -> std::shared_ptr<IZentorBackend> {
        // An empty previous factory, or one that yields nullptr, makes the new factory yield
        // nullptr instead of wrapping nothing.
        auto backend = (*inner) ? (*inner)() : nullptr;
        if (!backend)
            return nullptr;
        return wrap(std::move(backend));
    });
    return *inner;
}
