#include "presentation/screens/library/library_screen.h"

#include "application/library/library_controller.h"
#include "core/theme/theme_icon.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/library/folders_tab.h"
#include "presentation/screens/library/photos_tab.h"
#include "presentation/screens/library/remove_folder_dialog.h"
#include "presentation/screens/main_shell/screen_context.h"
#include "presentation/widgets/app_header.h"
#include "presentation/widgets/elided_label.h"
#include "presentation/widgets/error_boundary.h"
#include "presentation/widgets/first_show.h"
#include "presentation/widgets/indexing_banner.h"
#include "presentation/widgets/model_state_panel.h"
#include "presentation/widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <chrono>

namespace kavren {

namespace {

using namespace std::chrono_literals;

constexpr int kFoldersTab = 0;
constexpr int kPhotosTab = 1;
constexpr auto kOutcomeMessageTime = 3s;

// Picks a folder and adds it; a refusal is shown in the error row by the controller and, while the
// screen is still there, as a snack-bar message too.
QCoro::Task<> pickAndAddFolder(LibraryController& library, SnackBar& snackBar, QPointer<QWidget> screen)
{
    const std::optional<QString> path = co_await library.pickFolder();
    if (!path || path->isEmpty())
        co_return;
    const bool added = co_await library.addFolder(*path);
    if (!added && screen && library.errorMessage())
        snackBar.showMessage(*library.errorMessage());
}

// Runs a folder or photo action and reports its outcome once it is known: `done`, when given, after
// a success; the controller's message after a failure. The snack bar belongs to the window, so the
// report arrives even when the screen was left meanwhile.
QCoro::Task<> reportOutcome(QCoro::Task<bool> action, LibraryController& library, SnackBar& snackBar, QString done)
{
    const bool succeeded = co_await std::move(action);
    if (succeeded && !done.isEmpty())
        snackBar.showMessage(done, kOutcomeMessageTime);
    else if (!succeeded && library.errorMessage())
        snackBar.showMessage(*library.errorMessage());
}

} // namespace

LibraryScreen::LibraryScreen(const ScreenContext& context, QWidget* parent)
    : QFrame(parent), library_(context.library), snackBar_(context.snackBar)
{
    setProperty("page", true);
    scanButton_ = new QPushButton(themeIcon(QStringLiteral("refresh-cw")), QStringLiteral("Scan for New Photos"));
    scanButton_->setAccessibleName(scanButton_->text());
    scanButton_->setProperty("outlined", true);
    connect(scanButton_, &QPushButton::clicked, this, [this] { library_.startIndexing(); });
    auto* addButton = new QPushButton(themeIcon(QStringLiteral("folder-plus"), ColorRole::onPrimary),
                                      QStringLiteral("Add Photo Folder"));
    addButton->setProperty("primary", true);
    const auto pickFolder = [this] { startDetached(pickAndAddFolder(library_, snackBar_, this)); };
    connect(addButton, &QPushButton::clicked, this, pickFolder);
    auto* header = new AppHeader(QStringLiteral("Photo Library"),
                                 QStringLiteral("Manage your photo folders and view your collection"),
                                 {scanButton_, addButton}, this);

    banner_ = new IndexingBanner(library_, this);
    modelState_ = new ModelStatePanel(context.health, context.modelDownload, this);
    tabBar_ = new QTabBar(this);
    tabBar_->setExpanding(false);
    tabBar_->setDrawBase(false);
    tabBar_->addTab(QString());
    tabBar_->addTab(QString());
    tabBar_->setAccessibleName(QStringLiteral("Library sections"));

    errorRow_ = new QFrame(this);
    auto* warning = new QLabel(errorRow_);
    warning->setPixmap(themeIcon(QStringLiteral("triangle-alert"), ColorRole::destructive).pixmap(18));
    errorMessage_ = new ElidedLabel(QString(), 3, errorRow_);
    errorMessage_->setObjectName(QStringLiteral("errorMessage"));
    auto* errorLayout = new QHBoxLayout(errorRow_);
    errorLayout->setContentsMargins(0, 8, 0, 0);
    errorLayout->addWidget(warning, 0, Qt::AlignTop);
    errorLayout->addWidget(errorMessage_, 1);

    folders_ = new FoldersTab(library_, this);
    photos_ = new PhotosTab(library_, context.images, this);
    connect(folders_, &FoldersTab::addFolderRequested, this, pickFolder);
    connect(folders_, &FoldersTab::removeRequested, this, &LibraryScreen::confirmRemove);
    connect(folders_, &FoldersTab::toggleRequested, this, [this](const LibraryRoot& root) {
        startDetached(reportOutcome(library_.toggleFolder(root), library_, snackBar_, {}));
    });
    connect(photos_, &PhotosTab::openRequested, this, [this](const QString& path) {
        startDetached(reportOutcome(library_.openPhoto(path), library_, snackBar_, {}));
    });
    pages_ = new QStackedWidget(this);
    pages_->addWidget(folders_);
    pages_->addWidget(photos_);
    connect(tabBar_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 16, 20, 8);
    body->setSpacing(8);
    body->addWidget(modelState_);
    // The banner comes and goes with each scan: under the tabs, it never moves them under the pointer.
    body->addWidget(tabBar_);
    body->addWidget(errorRow_);
    body->addWidget(banner_);
    body->addWidget(pages_, 1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addLayout(body, 1);

    connect(&library_, &LibraryController::changed, this, [this] { ErrorBoundary::guard(this, [this] { refresh(); }); });
    refresh();
    // After the first frame: the screen appears at once and fills in when the data arrives.
    runAfterFirstShow(*this, [this] { startDetached(library_.loadLibraryData()); });
}

void LibraryScreen::refresh()
{
    // While a scan runs, the banner holds its pause, resume and cancel.
    scanButton_->setVisible(!library_.roots().empty() && !library_.isIndexing());

    tabBar_->setTabText(kFoldersTab, QStringLiteral("Folders (%1)").arg(library_.roots().size()));
    tabBar_->setTabText(kPhotosTab, QStringLiteral("Photos (%1)").arg(library_.stats().indexed));
    const std::optional<QString>& error = library_.errorMessage();
    errorRow_->setVisible(error.has_value());
    errorMessage_->setText(error.value_or(QString()));
    folders_->refresh();
    photos_->refresh();
}

void LibraryScreen::confirmRemove(const LibraryRoot& root)
{
    if (!root.id)
        return;
    auto* dialog = new RemoveFolderDialog(root.path, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, id = *root.id, path = root.path] {
        startDetached(reportOutcome(library_.removeFolder(id), library_, snackBar_, QStringLiteral("Removed folder: ") + path));
    });
    dialog->open();
}

QString LibraryScreen::errorText() const
{
    return errorRow_->isVisibleTo(this) ? errorMessage_->text() : QString();
}

} // namespace kavren
