#pragma once

#include <QString>

#include <array>

namespace kavren {

// Which files the library takes as photos, told by their extension.
struct ImageFileTypes {
    static constexpr std::array<const char*, 7> supportedExtensions{".jpg", ".jpeg", ".png", ".webp",
                                                                    ".tif", ".tiff", ".bmp"};

    // The lower-cased extension of the path's last component, dot included; empty without one.
    static QString extensionOf(const QString& path);
    static bool isSupportedExtension(const QString& path);
};

} // namespace kavren
