#include "presentation/platform/dialog_image_file_chooser.h"

#include "core/errors/exceptions.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace kavren {

QString DialogImageFileChooser::title()
{
    return QStringLiteral("Select File");
}

QString DialogImageFileChooser::nameFilter()
{
    return QStringLiteral("Images (*.jpg *.jpeg *.png *.webp *.bmp *.tiff)");
}

QCoro::Task<std::optional<QString>> DialogImageFileChooser::chooseImageFile()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw StateError(QStringLiteral("A file dialog needs the window application"));
    const QString file = QFileDialog::getOpenFileName(QApplication::activeWindow(), title(),
                                                      lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_, nameFilter());
    if (file.isEmpty())
        co_return std::nullopt;
    lastFolder_ = QFileInfo(file).absolutePath();
    co_return file;
}

} // namespace kavren
