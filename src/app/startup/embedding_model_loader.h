#pragma once

#include "domain/entities/model_source.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace kavren {

class IEmbeddingService;

namespace EmbeddingModelLoader {

// Whether this build also looks for the model in places of a source checkout and a build tree; the
// installed package does not, so a file in whatever folder it is started in never takes the user's place.
bool buildTreePlaces();

// The places a model file is looked for, in order, each once: the per-user models folder in the data
// folder, the system-wide model folder of an installed package (skipped when empty), then, with
// withBuildTreePlaces, beside the executable, the working folder and the test model of a checkout
// started in its own folder.
std::vector<ModelPlace> candidatePlaces(const QString& executableFolder, const QString& systemModelFolder,
                                        bool withBuildTreePlaces = buildTreePlaces());

// Loads one model file. The attempt is noted on disk until it returns, so that a file whose load ends
// the program is left out at the next starts until it changes. Fails with ModelFailure.
QCoro::Task<> loadFile(IEmbeddingService& service, QString path);

// Loads the first candidate that exists and loads, else the fallback file when one is given (tests and
// demos give the test model), leaving out a file whose load ended the program before; logs what it did.
// The service stays without a model when nothing loads. Tells where the model came from and where it looked.
QCoro::Task<ModelSource> load(IEmbeddingService& service, std::vector<ModelPlace> candidates, QString fallbackPath);

} // namespace EmbeddingModelLoader
} // namespace kavren
