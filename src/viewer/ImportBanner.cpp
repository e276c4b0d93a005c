#include "viewer/ImportBanner.h"

#include "qtkit/Twips.h"
#include "qtkit/MessageBoxes.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>

namespace sorenta {

namespace {

// The banner's width in the design; it grows for a long text, never shrinks.
constexpr int kBannerWidth = 4215;
constexpr int kBannerBottomMargin = 240;

}  // namespace

ImportBanner::ImportBanner(QWidget& window, QLabel& banner, QLabel& caption, QWidget& addressBox)
    : window_(window), banner_(banner), caption_(caption), addressBox_(addressBox)
{
}

void ImportBanner::Begin()
{
    progress_ = ImportProgress{};
    stopping_ = false;
    banner_.clear();
    banner_.show();
    addressBox_.hide();
    caption_.show();
}

void ImportBanner::ShowCaption(const QString& text) { caption_.setText(text); }

void ImportBanner::ShowProgress(const ImportProgress& progress)
{
    progress_ = progress;
    if (!stopping_)
        ShowText(QString::fromStdString(ImportProgressText(progress)));
}

void ImportBanner::Stopping()
{
    stopping_ = true;
    ShowText(QStringLiteral("中止しています"));
}

void ImportBanner::ShowText(const QString& text)
{
    banner_.setText(text);
    // The banner grows for a long region name or a run over many regions, never shrinks.
    banner_.resize(std::max(TwipsToPixels(kBannerWidth), banner_.sizeHint().width()), banner_.height());
    window_.setWindowTitle(kProgramTitle + QStringLiteral(" - ") + text);
}

void ImportBanner::Place(const QRect& pageArea)
{
    // A little above the bottom edge, where the page's horizontal scroll bar may be.
    const int bottomMargin = TwipsToPixels(kBannerBottomMargin);
    banner_.move(pageArea.left(), std::max(pageArea.top(), pageArea.bottom() + 1 - bottomMargin - banner_.height()));
}

void ImportBanner::HideCaption()
{
    addressBox_.show();
    caption_.hide();
}

void ImportBanner::End(bool stopped, bool failed)
{
    banner_.hide();
    HideCaption();
    // The end shows in the title until the next command.
    if (failed) {
        window_.setWindowTitle(kProgramTitle);
        return;
    }
    window_.setWindowTitle(kProgramTitle + QStringLiteral(" - ")
                           + (stopped ? QStringLiteral("取込み中止") : QStringLiteral("取込み完了"))
                           + QStringLiteral(" (%1ページ)").arg(progress_.pagesWritten));
}

}  // namespace sorenta
