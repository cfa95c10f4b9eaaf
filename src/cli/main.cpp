#include "core/utils/app_paths.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
constexpr auto kUsage = R"(Usage: kavren-cli COMMAND [ARGS]

Finds the original file of a printed photo in a studio archive, without a window.

Commands:
  --help            show this text
)";
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kavren::AppPaths::applyApplicationIdentity();
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == QLatin1String("--help")) {
        out << kUsage << "\nData folder: " << kavren::AppPaths::dataFolder() << "\n";
        return 0;
    }
    err << "kavren-cli: unknown command " << args.first() << "\n" << kUsage;
    return 1;
}
