#include "presentation/screens/search/photo_detail_dialog.h"

#include "application/search/search_controller.h"
#include "core/theme/theme_icon.h"
#include "core/utils/detached_task.h"
#include "presentation/screens/search/match_texts.h"
#include "presentation/screens/search/result_picture.h"
#include "presentation/widgets/compact_arrangement.h"
#include "presentation/widgets/elided_label.h"
#include "presentation/widgets/image_loader.h"
#include "presentation/widgets/snack_bar.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kavren {

namespace {

constexpr int kCompactOriginalHeight = 200;
constexpr int kCompactPrintHeight = 130;
constexpr int kPrintParts = 4;
constexpr int kOriginalParts = 5;

bool isFile(const std::optional<QString>& path)
{
    return path && !path->isEmpty() && QFileInfo(*path).isFile();
}

// A caption over a picture box.
QWidget* captioned(const QString& caption, ResultPicture* picture)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* label = new QLabel(caption);
    label->setProperty("secondaryText", true);
    column->addWidget(label);
    column->addWidget(picture, 1);
    return box;
}

QPushButton* actionButton(const QString& text, const QString& icon, bool primary)
{
    auto* button = new QPushButton(themeIcon(icon, primary ? ColorRole::onPrimary : ColorRole::primary), text);
    button->setProperty(primary ? "primary" : "outlined", true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

PhotoDetailDialog* PhotoDetailDialog::showOver(QWidget* parent, PhotoSearchController& controller, ImageLoader& images,
                                           const SearchResult& result)
{
    auto* dialog = new PhotoDetailDialog(result, controller, images, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QSize room = parent ? parent->window()->size() - QSize(32, 32) : kMaximumSize;
    const QSize size(std::min(kMaximumSize.width(), std::max(320, room.width())),
                     std::min(kMaximumSize.height(), std::max(420, room.height())));
    // Arranged for its width first: the wide arrangement's minimum would hold it wider than a narrow window.
    dialog->arrangement_->fit(size.width());
    dialog->resize(size);
    dialog->open();
    return dialog;
}

PhotoDetailDialog::PhotoDetailDialog(SearchResult result, PhotoSearchController& controller, ImageLoader& images,
                                     QWidget* parent)
    : QDialog(parent),
      result_(std::move(result)),
      controller_(controller),
      images_(images),
      header_(new QGridLayout),
      name_(new ElidedLabel(result_.fileName, 1)),
      path_(new ElidedLabel(result_.filePath, 1)),
      badge_(new QLabel),
      close_(new QToolButton),
      print_(new ResultPicture(ResultPicture::Fit::whole)),
      original_(new ResultPicture(ResultPicture::Fit::whole)),
      widePictures_(new QHBoxLayout),
      compactPictures_(new QVBoxLayout),
      wideHolder_(new QWidget),
      compactHolder_(new QScrollArea),
      actions_(new QGridLayout),
      copyPath_(actionButton(QStringLiteral("Copy Path"), QStringLiteral("copy"), false)),
      openFolder_(actionButton(QStringLiteral("Open Folder"), QStringLiteral("folder-open"), false)),
      openOriginal_(actionButton(QStringLiteral("Open Original"), QStringLiteral("external-link"), true))
{
    setWindowTitle(result_.fileName);
    setModal(true);
    setMaximumSize(kMaximumSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    column->addLayout(buildHeader());
    auto* divider = new QFrame;
    divider->setProperty("divider", true);
    column->addWidget(divider);
    buildPictures();
    column->addWidget(wideHolder_, 1);
    column->addWidget(compactHolder_, 1);
    auto* factsRow = new QHBoxLayout;
    buildFacts(factsRow);
    column->addLayout(factsRow);
    column->addWidget(buildErrorRow());
    column->addLayout(buildActions());
    snackBar_ = new SnackBar(this);

    loadPictures();
    arrangement_ = new CompactArrangement(*this, kCompactBelow, [this](bool compact) { arrange(compact); });
    arrange(false);
}

bool PhotoDetailDialog::isCompact() const
{
    return arrangement_->isCompact();
}

bool PhotoDetailDialog::isBest() const
{
    return result_.confidence >= matchtexts::kDialogBestFrom;
}

QGridLayout* PhotoDetailDialog::buildHeader()
{
    name_->setProperty("textStyle", "sectionTitle");
    name_->setAccessibleName(result_.fileName);
    path_->setProperty("secondaryText", true);
    path_->setProperty("textStyle", "caption");
    badge_->setText(matchtexts::dialogBadge(result_.confidence));
    badge_->setAccessibleName(badge_->text());
    QFont bold = badge_->font();
    bold.setBold(true);
    badge_->setFont(bold);
    badgeRow_ = new QWidget;
    auto* badgeLayout = new QHBoxLayout(badgeRow_);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->setSpacing(6);
    auto* badgeIcon = new QLabel;
    badgeIcon->setPixmap(themeIcon(isBest() ? QStringLiteral("badge-check") : QStringLiteral("award")).pixmap(18, 18));
    badgeLayout->addWidget(badgeIcon);
    badgeLayout->addWidget(badge_);
    badgeLayout->addStretch();
    close_->setProperty("iconButton", true);
    close_->setIcon(themeIcon(QStringLiteral("x")));
    close_->setToolTip(QStringLiteral("Close"));
    close_->setAccessibleName(close_->toolTip());
    connect(close_, &QToolButton::clicked, this, &QDialog::reject);
    header_->setHorizontalSpacing(12);
    header_->setVerticalSpacing(4);
    return header_;
}

void PhotoDetailDialog::buildPictures()
{
    printBox_ = captioned(QStringLiteral("Customer Print / Sample"), print_);
    originalBox_ = captioned(QStringLiteral("Original Photo in Library"), original_);
    print_->setCornerRadius(10);
    print_->setOutline(1.0, false);
    original_->setCornerRadius(10);
    original_->setOutline(isBest() ? 1.5 : 1.0, isBest());
    widePictures_->setContentsMargins(0, 0, 0, 0);
    widePictures_->setSpacing(14);
    wideHolder_->setLayout(widePictures_);
    auto* compactInner = new QWidget;
    compactInner->setLayout(compactPictures_);
    compactPictures_->setContentsMargins(0, 0, 0, 0);
    compactPictures_->setSpacing(12);
    compactHolder_->setWidget(compactInner);
    compactHolder_->setWidgetResizable(true);
    compactHolder_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QGridLayout* PhotoDetailDialog::buildActions()
{
    actions_->setHorizontalSpacing(10);
    actions_->setVerticalSpacing(10);
    // The screen's banner lies behind this modal dialog: a failed action is told here.
    connect(&controller_.originals(), &OriginalFileActions::failed, this, &PhotoDetailDialog::showError);
    connect(openOriginal_, &QPushButton::clicked, this, [this] {
        errorRow_->hide();
        startDetached(controller_.originals().open(result_.filePath));
    });
    connect(openFolder_, &QPushButton::clicked, this, [this] {
        errorRow_->hide();
        startDetached(controller_.originals().reveal(result_.filePath));
    });
    connect(copyPath_, &QPushButton::clicked, this, [this] {
        controller_.originals().copyPath(result_.filePath);
        snackBar_->showMessage(QStringLiteral("File path copied to clipboard"), std::chrono::seconds(4));
    });
    return actions_;
}

void PhotoDetailDialog::buildFacts(QHBoxLayout* row)
{
    if (result_.width && result_.height)
        facts_ << matchtexts::dimensions(*result_.width, *result_.height);
    if (result_.fileSize)
        facts_ << matchtexts::megabytes(*result_.fileSize);
    facts_ << result_.extension.toUpper();
    const QStringList icons = [&] {
        QStringList names;
        if (result_.width && result_.height)
            names << QStringLiteral("ruler");
        if (result_.fileSize)
            names << QStringLiteral("hard-drive");
        names << QStringLiteral("file");
        return names;
    }();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    for (qsizetype i = 0; i < facts_.size(); ++i) {
        auto* icon = new QLabel;
        icon->setPixmap(themeIcon(icons[i], ColorRole::secondaryText).pixmap(16, 16));
        auto* text = new QLabel(facts_[i]);
        text->setProperty("secondaryText", true);
        row->addWidget(icon);
        row->addWidget(text);
        row->addStretch();
    }
}

QWidget* PhotoDetailDialog::buildErrorRow()
{
    errorRow_ = new QFrame;
    errorRow_->setProperty("banner", true);
    auto* row = new QHBoxLayout(errorRow_);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(themeIcon(QStringLiteral("triangle-alert"), ColorRole::destructive).pixmap(16, 16));
    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("dialogError"));
    error_->setWordWrap(true);
    error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(error_, 1);
    errorRow_->hide();
    return errorRow_;
}

void PhotoDetailDialog::showError(const QString& message)
{
    error_->setText(message);
    error_->setAccessibleName(message);
    errorRow_->show();
}

QString PhotoDetailDialog::errorText() const
{
    return errorRow_->isVisibleTo(this) ? error_->text() : QString();
}

void PhotoDetailDialog::loadPictures()
{
    const auto& query = controller_.queryImagePath();
    const auto& captured = controller_.capturedImagePath();
    const std::optional<QString> printPath = query ? query : captured;
    if (isFile(printPath))
        printSource_ = *printPath;
    if (isFile(result_.filePath))
        originalSource_ = result_.filePath;
    else if (isFile(result_.thumbnailPath))
        originalSource_ = *result_.thumbnailPath;
    connect(&images_, &ImageLoader::loaded, this, [this](const ImageRequest& request, const QImage& image) {
        if (request == ImageRequest{printSource_, kPictureWidth})
            print_->setImage(image);
        if (request == ImageRequest{originalSource_, kPictureWidth})
            original_->setImage(image);
    });
    for (const QString& source : {printSource_, originalSource_})
        if (!source.isEmpty())
            images_.request(ImageRequest{source, kPictureWidth});
}

bool PhotoDetailDialog::showsPrint() const
{
    return !printSource_.isEmpty();
}

QString PhotoDetailDialog::badgeText() const
{
    return badge_->text();
}

QStringList PhotoDetailDialog::facts() const
{
    return facts_;
}

void PhotoDetailDialog::arrange(bool compact)
{
    arrangeHeader(compact);
    arrangePictures(compact);
    arrangeActions(compact);
}

void PhotoDetailDialog::arrangeHeader(bool compact)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{name_, path_, badgeRow_, close_})
        header_->removeWidget(widget);
    if (compact) {
        header_->addWidget(name_, 0, 0);
        header_->addWidget(close_, 0, 1, Qt::AlignRight | Qt::AlignTop);
        header_->addWidget(badgeRow_, 1, 0, 1, 2);
        header_->addWidget(path_, 2, 0, 1, 2);
    } else {
        header_->addWidget(name_, 0, 0);
        header_->addWidget(path_, 1, 0);
        header_->addWidget(badgeRow_, 0, 1, 2, 1, Qt::AlignVCenter);
        header_->addWidget(close_, 0, 2, 2, 1, Qt::AlignRight | Qt::AlignTop);
    }
    header_->setColumnStretch(0, 1);
}

void PhotoDetailDialog::arrangePictures(bool compact)
{
    // Side by side 4 : 5, or a scrolling column with the original first.
    widePictures_->removeWidget(printBox_);
    widePictures_->removeWidget(originalBox_);
    compactPictures_->removeWidget(printBox_);
    compactPictures_->removeWidget(originalBox_);
    while (compactPictures_->count() > 0)
        delete compactPictures_->takeAt(0);
    printBox_->setVisible(showsPrint());
    if (compact) {
        original_->setFixedHeight(kCompactOriginalHeight);
        print_->setFixedHeight(kCompactPrintHeight);
        compactPictures_->addWidget(originalBox_);
        compactPictures_->addWidget(printBox_);
        compactPictures_->addStretch();
    } else {
        for (ResultPicture* picture : {original_, print_}) {
            picture->setMinimumHeight(60);
            picture->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        widePictures_->addWidget(printBox_, kPrintParts);
        widePictures_->addWidget(originalBox_, kOriginalParts);
    }
    wideHolder_->setVisible(!compact);
    compactHolder_->setVisible(compact);
}

void PhotoDetailDialog::arrangeActions(bool compact)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{copyPath_, openFolder_, openOriginal_})
        actions_->removeWidget(widget);
    for (int c = 0; c < 4; ++c)
        actions_->setColumnStretch(c, 0);
    if (compact) {
        actions_->addWidget(openOriginal_, 0, 0, 1, 2);
        actions_->addWidget(openFolder_, 1, 0);
        actions_->addWidget(copyPath_, 1, 1);
        actions_->setColumnStretch(0, 1);
        actions_->setColumnStretch(1, 1);
    } else {
        actions_->addWidget(copyPath_, 0, 1);
        actions_->addWidget(openFolder_, 0, 2);
        actions_->addWidget(openOriginal_, 0, 3);
        actions_->setColumnStretch(0, 1);
    }
}

} // namespace kavren
