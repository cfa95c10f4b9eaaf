#pragma once

#include "domain/entities/model_source.h"

#include <QCoro/QCoroTask>
#include <QStringList>

namespace kavren {

class IEmbeddingService;

namespace EmbeddingModelLoader {

// The folder beside the executable from which the window serves its packaged assets.
inline constexpr auto engineAssetFolder = "app_assets";

// The places a model file is looked for, in order: beside the executable, the working folder, a source
// checkout four levels up, the test model of a checkout, then the system-wide model folder of an installed
// package (skipped when empty) and the per-user model folder in the data folder.
QStringList candidatePaths(const QString& executableFolder, const QString& systemModelFolder);

// Loads one model file. The attempt is noted on disk until it returns, so that a file whose load ends
// the program is left out at the next starts until it changes. Fails with ModelFailure.
QCoro::Task<> loadFile(IEmbeddingService& service, QString path);

// Loads the first candidate that exists and loads, else the packaged asset, leaving out a file whose
// load ended the program before; logs what it did. The
// service stays without a model when nothing loads. Tells where the model came from and where it looked.
QCoro::Task<ModelSource> load(IEmbeddingService& service, QStringList candidates, QString assetPath);

} // namespace EmbeddingModelLoader
} // namespace kavren
