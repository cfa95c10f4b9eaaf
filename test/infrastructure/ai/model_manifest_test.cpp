#include "infrastructure/ai/model_manifest.h"

#include "core/utils/file_contents.h"

#include <gtest/gtest.h>

using namespace kavren;

namespace {

const char* const kEntry = R"({"models": [{"name": "clip", "fileName": "clip_vit_b32.onnx",
  "urls": ["https://models.example/clip.onnx"], "size": 10, "sha256": "%1",
  "contract": {"input": [1, 3, 224, 224], "output": [1, 512]}}]})";

QByteArray manifestWith(const QString& sha) { return QString::fromLatin1(kEntry).arg(sha).toUtf8(); }

TEST(ModelManifest, TheShippedManifestNamesADownloadableModel)
{
    const ModelManifest manifest = ModelManifest::parse(readFileContents(KAVREN_TOOLS "/../assets/models/model_manifest.json"));
    const ModelManifestEntry& entry = manifest.defaultEntry();
    EXPECT_EQ(entry.fileName, QStringLiteral("clip_vit_b32.onnx"));
    EXPECT_FALSE(entry.licence.isEmpty());
    EXPECT_TRUE(entry.urls.first().startsWith(QStringLiteral("https://")));
    EXPECT_GT(entry.expectedSize(), 100'000'000);
    // The program's built-in copy is the same file.
    EXPECT_EQ(readFileContents(QStringLiteral(":/assets/models/model_manifest.json")),
              readFileContents(KAVREN_TOOLS "/../assets/models/model_manifest.json"));
}

TEST(ModelManifest, ReadsAPinnedChecksumAndRefusesBrokenEntries)
{
    const QString sha(64, QLatin1Char('A'));
    EXPECT_EQ(ModelManifest::parse(manifestWith(sha)).defaultEntry().sha256, sha.toLower());
    const QByteArray broken[] = {
        "not json",
        R"({"models": []})",
        manifestWith(QStringLiteral("1234")),
        manifestWith({}).replace("clip_vit_b32.onnx", "../clip_vit_b32.onnx"),
        manifestWith({}).replace("https://models.example", "ftp://models.example"),
        manifestWith({}).replace("[1, 512]", "[1, 768]"),
        manifestWith({}).replace("\"size\": 10", "\"size\": -1"),
    };
    for (const QByteArray& json : broken)
        EXPECT_ANY_THROW(ModelManifest::parse(json)) << json.toStdString();
}

} // namespace
