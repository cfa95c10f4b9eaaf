#include "presentation/platform/dialog_folder_chooser.h"

#include "core/errors/exceptions.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace kavren {

QCoro::Task<std::optional<QString>> DialogFolderChooser::chooseFolder()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw StateError(QStringLiteral("A folder dialog needs the window application"));
    const QString start = lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_;
    const QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(),
                                                             QStringLiteral("Add a folder to the library"), start);
    if (folder.isEmpty())
        co_return std::nullopt;
    lastFolder_ = QFileInfo(folder).absolutePath();
    co_return folder;
}

} // namespace kavren
