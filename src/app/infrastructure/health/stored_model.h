#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kavren {

class IEmbeddingService;
class ISettingsRepository;

// What the library records of the model its vectors were made with, in its settings.
struct StoredModel {
    std::optional<QString> name;
    std::optional<QString> version;
    // The SHA-256 of the model file: two exports under one name and version still differ.
    std::optional<QString> fingerprint;

    static QCoro::Task<StoredModel> read(ISettingsRepository& settings);
    // Records the loaded model as the one the vectors are made with.
    static QCoro::Task<> write(ISettingsRepository& settings, const IEmbeddingService& embedding);
};

} // namespace kavren
