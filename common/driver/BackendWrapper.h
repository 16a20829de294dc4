#pragma once
// A control instance that wraps another one and sees every access on its way
// (the recording backend of tests, the call log of TravonTst), and the factory
// that wraps every instance created from then on.

#include "Errors.h"
#include "Zentor.h"
#include "ZentorExchange.h"

#include <exception>
#include <memory>
#include <type_traits>

class TBackendWrapper : public IZentorBackend, public IZentorExchange {
public:
    // Raises EOleError when there is nothing to wrap.
    explicit TBackendWrapper(std::shared_ptr<IZentorBackend> inner);

    const std::shared_ptr<IZentorBackend> &Inner() const { return FInner; }
    bool LastExchange(QString &input, QString &output) const override
    {
        return FExchange && FExchange->LastExchange(input, output);
    }

protected:
    // Runs one access of the inner instance and hands Done the message of its
    // failure (empty on success), once, in either case; the failure passes on.
    template <typename Access, typename Done>
    static auto Watched(Access &&access, Done &&done) -> decltype(access())
    {
        if constexpr (std::is_void_v<decltype(access())>) {
            Failing(access, done);
            done(QString());
        } else {
            decltype(access()) result{};
            Failing([&] { result = access(); }, done);
            done(QString());
            return result;
        }
    }

    std::shared_ptr<IZentorBackend> FInner;
    const IZentorExchange *FExchange;   // the inner instance's, when it tells

private:
    template <typename Access, typename Done> static void Failing(Access &&access, Done &&done)
    {
        try {
            access();
        } catch (const Exception &e) {
            done(e.Message());
            throw;
        } catch (const std::exception &e) {
            done(QString::fromLocal8Bit(e.what()));
            throw;
        }
    }
};

using ZentorBackendWrap = std::function<std::shared_ptr<IZentorBackend>(std::shared_ptr<IZentorBackend>)>;

// Installs a factory that passes whatever the current factory creates through
// Wrap, and returns the factory it replaced. Install it before any other
// thread creates a control.
ZentorBackendFactory WrapZentorBackendFactory(ZentorBackendWrap wrap);
