#pragma once

#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

namespace kavren {

// What a check of a candidate model file found: one finding per requirement, in the order checked.
struct ModelCheckReport {
    struct Finding {
        QString subject; // "File", "Input", "Output", "Test run"
        QString text;
        bool passed = false;
    };

    QString path;
    std::optional<QString> fingerprint; // SHA-256 of the file in hex; absent when it cannot be read
    bool testModel = false;             // the model marks itself as a generated stand-in
    std::vector<Finding> findings;

    // Usable: every requirement was checked and met.
    bool passed() const
    {
        return !findings.empty() &&
               std::all_of(findings.begin(), findings.end(), [](const Finding& finding) { return finding.passed; });
    }
};

} // namespace kavren
