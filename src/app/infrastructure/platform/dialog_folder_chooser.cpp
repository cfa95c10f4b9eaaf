/*
 * Asks the user for a folder in a modal dialog and turns a cancelled dialog, which gives an empty
 * path, into nullopt.
 */
#include "infrastructure/platform/dialog_folder_chooser.h"

#include "core/errors/exceptions.h"

#include <QApplication>
#include <QFileDialog>

namespace kavren {

QCoro::Task<std::optional<QString>> DialogFolderChooser::chooseFolder()
{
    // Widgets need a QApplication; under a plain QCoreApplication this throws instead of opening a
    // dialog.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw StateError(QStringLiteral("A folder dialog needs the window application"));
    const QString folder = QFileDialog::getExistingDirectory(QApplication::activeWindow(),
                                                             QStringLiteral("Add a folder to the library"));
    if (folder.isEmpty())
        co_return std::nullopt;
    co_return folder;
}

} // namespace kavren
