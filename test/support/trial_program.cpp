#include "support/trial_program.h"

#include "core/utils/app_paths.h"

namespace kavren::test {

TrialProgram::TrialProgram(int& argc, char** argv, const QList<QCommandLineOption>& options)
{
    // The platform is chosen before the application exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QGuiApplication>(argc, argv);
    AppPaths::applyApplicationIdentity();
    parser_.addOptions(options);
    parser_.process(*application_);
}

} // namespace kavren::test
