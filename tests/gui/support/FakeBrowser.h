#pragma once

#include "qtkit/Twips.h"
#include "viewer/WebBrowser.h"

#include <QSize>
#include <QStringList>
#include <QWidget>

namespace sorenta {

// Records what the window asks of the browser. The address it reports is the last one it was sent
// to (or what a test sets), its title what a test sets.
class FakeBrowser final : public QWidget, public WebBrowser {
public:
    struct Call {
        QString operation;
        QString address;
    };

    void Navigate(const QString& address) override { Go("Navigate", address); }
    void Navigate2(const QString& address) override { Go("Navigate2", address); }
    void ShowNotice(const QString& address, const QString& text) override
    {
        Go("ShowNotice", address);
        notice = text;
    }
    bool GoBack() override
    {
        calls.push_back({"GoBack", {}});
        if (current <= 0)
            return false;
        location = history[--current];
        return true;
    }
    bool GoForward() override
    {
        calls.push_back({"GoForward", {}});
        if (current + 1 >= history.size())
            return false;
        location = history[++current];
        return true;
    }
    void GoHome() override { Go("GoHome", home); }
    void Refresh2() override { calls.push_back({"Refresh2", location}); }
    QString LocationURL() const override { return location; }
    QString LocationName() const override { return title; }
    void FindText(const HitMark& mark, const QRect&, std::function<void(const QRect&)>) override
    {
        calls.push_back({"FindText", mark.text});
        foundText = mark.text;
        foundFrom = mark.anchor;
        foundCell = mark.cell;
    }
    void SetFocus() override { ++focusCount; }
    void MarkOnAir(const Date& broadcastDay, int minuteOfDay) override { onAir.push_back({broadcastDay, minuteOfDay}); }
    void SetSize(int widthTwips, int heightTwips) override
    {
        sizeTwips = QSize(widthTwips, heightTwips);
        resize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
    }
    QWidget* Widget() override { return this; }
    void OnPageMoved(std::function<void()> handler) override { pageMoved = std::move(handler); }
    // The page goes to address by itself, as when the user follows a link.
    void FollowLink(const QString& address)
    {
        location = address;
        if (pageMoved)
            pageMoved();
    }
    std::function<void()> pageMoved;

    // The last address sent with Navigate, Navigate2 or ShowNotice.
    QString LastAddress() const
    {
        for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
            if (Shows(call->operation))
                return call->address;
        }
        return {};
    }
    int NavigationCount() const
    {
        int count = 0;
        for (const Call& call : calls)
            count += Shows(call.operation) ? 1 : 0;
        return count;
    }

    std::vector<Call> calls;
    QString location;
    QString title;
    // The text of the last notice shown.
    QString notice;
    QString home = "http://home.example/";
    // The last FindText.
    QString foundText;
    QString foundFrom;
    int foundCell = -1;
    int focusCount = 0;
    // Every MarkOnAir: the broadcast day and its minute.
    std::vector<std::pair<Date, int>> onAir;
    QSize sizeTwips;
    QStringList history;
    qsizetype current = -1;

private:
    static bool Shows(const QString& operation) { return operation.startsWith("Navigate") || operation == "ShowNotice"; }
    void Go(const QString& operation, const QString& address)
    {
        calls.push_back({operation, address});
        location = address;
        history = history.mid(0, current + 1);
        history.append(address);
        current = history.size() - 1;
    }
};

}  // namespace sorenta
