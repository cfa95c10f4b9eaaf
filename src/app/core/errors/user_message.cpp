#include "core/errors/user_message.h"

#include "core/errors/app_failure.h"
#include "core/errors/exceptions.h"

#include <QRegularExpression>

namespace kavren {

namespace {
const QString kUnexpected = QStringLiteral("An unexpected error occurred.");
}

QString userMessage(const QString& errorText)
{
    // "Bad state: …", "Invalid argument(s): …", "Exception: …": the part after the kind reads as a
    // sentence. A text without such a kind is left as it is.
    static const QRegularExpression kind(
        QStringLiteral("^(Exception|FileNotFoundException|Bad state|Invalid argument\\(s\\)|AppFailure\\([^)]*\\)): "));
    // A failure's cause is for the log.
    static const QRegularExpression cause(QStringLiteral("\\s*\\(cause: .*\\)$"));
    QString text = errorText.trimmed();
    if (text.contains(kind))
        text.remove(kind).remove(cause);
    text = text.trimmed();
    return text.isEmpty() ? kUnexpected : text;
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
    } catch (const Error& e) {
        return userMessage(e.toString());
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what()).trimmed();
        return text.isEmpty() ? kUnexpected : text;
    } catch (...) {
        return kUnexpected;
    }
}

} // namespace kavren
