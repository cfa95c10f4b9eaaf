#include "application/search/search_failure_message.h"

#include <array>

namespace kavren {

QString searchFailureMessage(const QString& errorText)
{
    struct Rule {
        QLatin1String keyword;
        const char* message;
    };
    static constexpr const char* unavailable = "Photo search is temporarily unavailable. Please restart Quillane.";
    static constexpr const char* refreshing = "Visual search index is refreshing. Please try again in a moment.";
    static constexpr const char* busy = "Photo database is busy. Please try again in a few moments.";
    // The first rule whose keyword appears anywhere in the text wins.
    static const std::array<Rule, 8> rules{{
        {QLatin1String("onnx"), unavailable},
        {QLatin1String("session"), unavailable},
        {QLatin1String("model"), unavailable},
        {QLatin1String("camera"), "Camera capture was interrupted. Please check your camera connection."},
        {QLatin1String("vector"), refreshing},
        {QLatin1String("index"), refreshing},
        {QLatin1String("sqlite"), busy},
        {QLatin1String("database"), busy},
    }};

    const QString text = errorText.toLower();
    for (const Rule& rule : rules) {
        if (text.contains(rule.keyword))
            return QString::fromLatin1(rule.message);
    }
    return QStringLiteral("Unable to complete search. Please verify image clarity and try again.");
}

} // namespace kavren
