#pragma once

#include "domain/entities/crop_rect.h"

#include <QStringList>

#include <optional>

namespace kavren::cli {

enum class Command { help, index, search, status, reconcile, purge, retry, modelCheck, modelInstall, modelDownload };

// One parsed command line; usageError is set when the line cannot be run.
struct CliArguments {
    Command command = Command::help;
    QStringList folders;                 // index
    QStringList imagePaths;              // search, searched in turn
    std::optional<CropRect> crop;        // search --crop; none means the detected boundary
    int rotation = 0;                    // search --rotate
    int top = 0;                         // search --top: candidates listed, 0 for none
    bool json = false;                   // status and search --json
    bool verify = true;                  // search without --no-verify: corners, whole frame, verification
    QString modelFile;                   // model check and model install
    QString downloadUrl;                 // model download --url; empty for the manifest's address
    std::optional<QString> usageError;
};

CliArguments parseArguments(const QStringList& arguments);

extern const char* const usageText;

} // namespace kavren::cli
