#include "startup/model_load_marker.h"

#include "domain/entities/model_source.h"
#include "infrastructure/ai/onnx_embedding_service.h"
#include "startup/embedding_model_loader.h"
#include "support/temp_data_home.h"
#include "support/wait_for.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kavren::test {
namespace {

// A model whose load ended the program (its note still there at the next start) is left out until it
// changes; a load that returns takes its note back.
TEST(ModelLoadMarker, AModelThatEndedTheProgramIsLeftOutUntilItChanges)
{
    TempDataHome home;
    QTemporaryDir folder;
    const QString model = QDir(folder.path()).filePath(QStringLiteral("clip_vit_b32.onnx"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KAVREN_TEST_FIXTURES "/models/clip_vit_b32.onnx"), model));
    const QString markerPath = QDir(home.path()).filePath(QStringLiteral("Orbisk/Kavren/Brennick/model_load.marker"));
    ModelLoadMarker(markerPath).begin(model); // as if the program died while loading it

    {
        OnnxEmbeddingService service;
        const ModelSource source = test::waitFor(EmbeddingModelLoader::load(service, {ModelPlace{QStringLiteral("Your models folder"), model}}, QStringLiteral(":/none")));
        EXPECT_FALSE(source.loadedPath);
        EXPECT_EQ(source.endedProgramPath, model);
    }

    // Replaced (a newer file): loaded again, and the note is gone after the load.
    QFile file(model);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    OnnxEmbeddingService service;
    const ModelSource source = test::waitFor(EmbeddingModelLoader::load(service, {ModelPlace{QStringLiteral("Your models folder"), model}}, QStringLiteral(":/none")));
    EXPECT_EQ(source.loadedPath, model);
    EXPECT_FALSE(source.endedProgramPath);
    EXPECT_FALSE(QFile::exists(markerPath));
}

} // namespace
} // namespace kavren::test
