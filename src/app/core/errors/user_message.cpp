#include "core/errors/user_message.h"

#include "core/errors/app_failure.h"
#include "core/errors/exceptions.h"

namespace kavren {

namespace {
const QString kUnexpected = QStringLiteral("An unexpected error occurred.");
}

QString userMessage(const std::exception_ptr& error)
{
    if (!error)
        return kUnexpected;
    try {
        std::rethrow_exception(error);
    } catch (const GeneralException& e) {
        return e.message();
    } catch (const AppFailure& e) {
        return e.message();
    } catch (const FileNotFoundException& e) {
        return QStringLiteral("%1 does not exist.").arg(e.path());
    } catch (const Error& e) {
        // "Bad state: …", "Invalid argument(s): …": the part after the kind reads as a sentence.
        const QString text = e.toString();
        const qsizetype colon = text.indexOf(QLatin1String(": "));
        return colon < 0 ? text : text.mid(colon + 2);
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what()).trimmed();
        return text.isEmpty() ? kUnexpected : text;
    } catch (...) {
        return kUnexpected;
    }
}

} // namespace kavren
