#include "Errors.h"

#include "LangUtils.h"

// Rethrows the captured exception to tell its kind apart. EAbort is caught before its base
// Exception, so the silent abort yields no message.
std::optional<QString> ExceptionMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        return std::nullopt;
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return GetRes("Неизвестная ошибка");
    }
}
