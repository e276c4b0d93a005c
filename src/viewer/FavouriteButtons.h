#pragma once

#include "model/ViewerState.h"

#include <array>
#include <functional>

class QPushButton;
class QWidget;

namespace sorenta {

class MessageBoxes;
class WebBrowser;

// The five favourite buttons and their edit toggle: a button opens its slot's address; while editing
// ("変更" pressed, captioned "終了"), a button takes the page shown, with its title as the tooltip.
class FavouriteButtons {
public:
    // editing(true) is called as editing starts, editing(false) as it ends: the window disables its
    // other controls meanwhile.
    FavouriteButtons(QWidget& window, const std::array<QPushButton*, kFavouriteCount>& buttons, QPushButton& toggle,
                     WebBrowser& browser, ViewerState& state, MessageBoxes& boxes,
                     std::function<void(bool editing)> editing);

    // The tooltips show the slots' names (after the state has been read).
    void ShowNames();
    void ToggleClicked();
    void ButtonClicked(int index);

private:
    QWidget& window_;
    std::array<QPushButton*, kFavouriteCount> buttons_;
    QPushButton& toggle_;
    WebBrowser& browser_;
    ViewerState& state_;
    MessageBoxes& boxes_;
    std::function<void(bool editing)> editing_;
};

}  // namespace sorenta
