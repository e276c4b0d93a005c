/*
 * Runs the favourite buttons in two modes, opening a slot's address or storing the page shown into
 * the slot. The toggle's caption is the only record of the mode, so both click handlers read it
 * and ToggleClicked alone switches it after construction. Slots live in the viewer state and are
 * changed in place; the tooltips are kept in step with them.
 */
#include "viewer/FavouriteButtons.h"

#include "qtkit/MessageBoxes.h"
#include "viewer/WebBrowser.h"

#include <QPushButton>

namespace sorenta {

namespace {

const QString kEditCaption = QStringLiteral("変更");
const QString kEndEditCaption = QStringLiteral("終了");

}  // namespace

FavouriteButtons::FavouriteButtons(QWidget& window, const std::array<QPushButton*, kFavouriteCount>& buttons,
                                   QPushButton& toggle, WebBrowser& browser, ViewerState& state, MessageBoxes& boxes,
                                   std::function<void(bool editing)> editing)
    : window_(window),
      buttons_(buttons),
      toggle_(toggle),
      browser_(browser),
      state_(state),
      boxes_(boxes),
      editing_(std::move(editing))
{
    toggle_.setText(kEditCaption);
}

void FavouriteButtons::ShowNames()
{
    for (int slot = 0; slot < kFavouriteCount; ++slot)
        buttons_[static_cast<std::size_t>(slot)]->setToolTip(QString::fromStdString(state_.FavouriteAt(slot).name));
}

void FavouriteButtons::ToggleClicked()
{
    if (toggle_.text() == kEditCaption) {
        toggle_.setText(kEndEditCaption);
        editing_(true);
        // The editing callback disables the window's other controls, so the toggle and the
        // favourites are enabled after it; in the other order they could end up disabled.
        toggle_.setEnabled(true);
        for (QPushButton* favourite : buttons_)
            favourite->setEnabled(true);
    } else {
        toggle_.setText(kEditCaption);
        editing_(false);
    }
}

void FavouriteButtons::ButtonClicked(int index)
{
    // A reference into the state, so the assignments below change the slot itself. The index picks
    // both slot and button and must lie in 0 .. kFavouriteCount-1.
    Favourite& favourite = state_.FavouriteAt(index);
    if (toggle_.text() == kEndEditCaption) {
        favourite.address = browser_.LocationURL().toStdString();
        // No page shown: the slot is emptied, name and all.
        const QString name = favourite.address.empty() ? QString() : browser_.LocationName();
        favourite.name = name.toStdString();
        buttons_[static_cast<std::size_t>(index)]->setToolTip(name);
        boxes_.Inform(&window_, QStringLiteral("「") + name + QStringLiteral("」\r\nを登録しました"));
        // Editing ends after one slot is stored: the caption still reads as editing, so this call
        // takes the closing branch.
        ToggleClicked();
    } else if (!favourite.address.empty()) {
        // Reached only for a filled slot; a click on an empty one does nothing.
        browser_.Navigate2(QString::fromStdString(favourite.address));
    }
}

}  // namespace sorenta
