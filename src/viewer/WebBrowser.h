#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace sorenta {

// The embedded browser as the main window uses it. Every call returns at once, without waiting for
// the page to load. Sizes are in twips.
class WebBrowser {
public:
    virtual ~WebBrowser() = default;

    // A stored page's path (optionally followed by "#L" and an anchor number), or an address.
    virtual void Navigate(const QString& address) = 0;
    // As Navigate; a folder's path shows the folder's file listing.
    virtual void Navigate2(const QString& address) = 0;
    // Shows a short notice in place of the page at address (a stored page that is missing);
    // LocationURL reports address until the next navigation.
    virtual void ShowNotice(const QString& address, const QString& text) = 0;
    // False when there is no such step in the history.
    virtual bool GoBack() = 0;
    virtual bool GoForward() = 0;
    virtual void GoHome() = 0;
    virtual void Refresh2() = 0;
    // The address of the page shown; a stored page's ends with "#L" and its anchor number.
    virtual QString LocationURL() const = 0;
    // The title of the page shown.
    virtual QString LocationName() const = 0;
    // Highlights the first place of text after the anchor of that name (the whole page for no
    // anchor) in the page being shown, once it has loaded; an empty text clears the highlight.
    virtual void FindText(const QString& text, const QString& fromAnchor) = 0;
    virtual void SetFocus() = 0;
    // handler is called whenever the page shown goes to another address by itself, not asked by the
    // window: a link followed, a page that moves on.
    virtual void OnPageMoved(std::function<void()> handler) { (void)handler; }
    virtual void SetSize(int widthTwips, int heightTwips) = 0;

    // The widget the window places at the browser's position.
    virtual QWidget* Widget() = 0;
};

}  // namespace sorenta
