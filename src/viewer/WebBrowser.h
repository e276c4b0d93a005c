#pragma once

#include "programmes/ProgrammeSpot.h"
#include "model/Date.h"
#include "viewer/SearchHitScript.h"

#include <QRect>
#include <QString>
#include <functional>
#include <string>

class QMenu;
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
    // Marks a search hit in the page being shown, once it has loaded: its text in its own cell is
    // selected and highlighted, the cell outlined and scrolled into view (its text, when the cell is
    // taller than the view) clear of keepClear (a rectangle of the screen, such as a window over the
    // view; empty for none). marked gets the rectangle scrolled to on the screen, empty when the page
    // holds no such text. An empty text clears the mark.
    virtual void FindText(const HitMark& mark, const QRect& keepClear, std::function<void(const QRect&)> marked) = 0;
    virtual void SetFocus() = 0;
    // What is on air now: the broadcast day and the minute of it (after 0:00 of its date, 300..1739).
    // A stored page of that day shows its programmes on air and over, now and after every later load,
    // until the next call; the pages of other days show no mark.
    virtual void MarkOnAir(const Date& broadcastDay, int minuteOfDay) { (void)broadcastDay, (void)minuteOfDay; }
    // handler is called whenever the page shown goes to another address by itself, not asked by the
    // window: a link followed, a page that moves on.
    virtual void OnPageMoved(std::function<void()> handler) { (void)handler; }
    // handler adds entries to the browser's own menu of a right click on a stored page, before the menu
    // shows: the page's file name and where in it the click fell.
    using StoredPageMenu = std::function<void(const std::string& pageName, const PageSpot& spot, QMenu& menu)>;
    virtual void OnStoredPageMenu(StoredPageMenu handler) { (void)handler; }
    // Where the browser saves downloads; empty when it saves none.
    virtual QString DownloadFolder() const { return {}; }
    virtual void SetSize(int widthTwips, int heightTwips) = 0;

    // The widget the window places at the browser's position.
    virtual QWidget* Widget() = 0;
};

}  // namespace sorenta
