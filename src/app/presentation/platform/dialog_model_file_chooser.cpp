#include "presentation/platform/dialog_model_file_chooser.h"

#include "core/errors/exceptions.h"

#include <QApplication>
#include <QFileDialog>

namespace kavren {

QCoro::Task<std::optional<QString>> DialogModelFileChooser::chooseModelFile()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw StateError(QStringLiteral("A file dialog needs the window application"));
    const QString file = QFileDialog::getOpenFileName(QApplication::activeWindow(), QStringLiteral("Select Model File"),
                                                      QString(), QStringLiteral("ONNX models (*.onnx)"));
    if (file.isEmpty())
        co_return std::nullopt;
    co_return file;
}

} // namespace kavren
