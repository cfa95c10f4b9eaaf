/*
 * Hands files and folders to the desktop from coroutines, and text to the clipboard. On Windows
 * both file methods build an argument list and share one helper that runs explorer.exe; elsewhere
 * both can end in a shared URL opener, revealing a file first trying a D-Bus call. A failure to
 * start or open is thrown as GeneralException and reaches whoever awaits the task.
 */
#include "infrastructure/platform/desktop_launcher.h"

#include "core/errors/exceptions.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#ifdef _WIN32
#include <QCoro/QCoroProcess>
#include <QDir>
#include <QProcess>
#else
#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#endif

namespace kavren {

#ifdef _WIN32

namespace {
QCoro::Task<> runExplorer(QStringList arguments)
{
    // Lives in the coroutine frame across both awaits. Destroying a QProcess kills a child that
    // still runs, hence the final wait without a time limit.
    QProcess explorer;
    explorer.setProgram(QStringLiteral("explorer.exe"));
    explorer.setArguments(arguments);
    explorer.start();
    const bool started = co_await qCoro(explorer).waitForStarted();
    if (!started)
        throw GeneralException(explorer.errorString());
    // explorer.exe reports no useful exit code.
    co_await qCoro(explorer).waitForFinished(-1);
}
} // namespace

QCoro::Task<> DesktopLauncher::openFile(QString path)
{
    // Built before the co_await: g++ rejects an initializer list inside the awaited call.
    QStringList arguments;
    arguments << QDir::toNativeSeparators(path);
    co_await runExplorer(std::move(arguments));
}

QCoro::Task<> DesktopLauncher::revealFile(QString path)
{
    QStringList arguments;
    // The switch and the path stay separate arguments, so quotes added for a path with spaces
    // enclose the path alone.
    arguments << QStringLiteral("/select,") << QDir::toNativeSeparators(path);
    co_await runExplorer(std::move(arguments));
}

#else

namespace {
void openWithDesktop(const QString& path)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        throw GeneralException(QStringLiteral("No application could open %1").arg(path));
}
} // namespace

QCoro::Task<> DesktopLauncher::openFile(QString path)
{
    openWithDesktop(path);
    co_return;
}

QCoro::Task<> DesktopLauncher::revealFile(QString path)
{
    // The freedesktop file-manager interface opens the folder with the file selected.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // Waits at most 3000 ms; an error reply or a timeout falls through to opening the folder,
        // as does a missing session bus.
        const QDBusMessage reply = co_await bus.asyncCall(call, 3000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            co_return;
    }
    // For /photos/a/b.jpg this opens /photos/a, without selecting the file.
    openWithDesktop(QFileInfo(path).absolutePath());
}

#endif

void DesktopLauncher::copyToClipboard(QString text)
{
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace kavren
