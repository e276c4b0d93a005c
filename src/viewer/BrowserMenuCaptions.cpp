/*
 * Puts a Japanese text on the menu actions listed in a fixed table, as far as the given page
 * provides them. The texts are set on the actions of that one page, so another page needs its own
 * call.
 */
#include "viewer/BrowserMenuCaptions.h"

#include <QAction>
#include <QWebEnginePage>

#include <utility>

namespace sorenta {

void UseJapaneseMenuCaptions(QWebEnginePage& page)
{
    // Pairs of the engine's action and its caption. An action without a row here keeps the text
    // the engine gave it.
    static const std::pair<QWebEnginePage::WebAction, const char*> kCaptions[] = {
        {QWebEnginePage::Back, "戻る"},
        {QWebEnginePage::Forward, "進む"},
        {QWebEnginePage::Stop, "中止"},
        {QWebEnginePage::Reload, "再読み込み"},
        {QWebEnginePage::ReloadAndBypassCache, "再読み込み（キャッシュを使わない）"},
        {QWebEnginePage::Cut, "切り取り"},
        {QWebEnginePage::Copy, "コピー"},
        {QWebEnginePage::Paste, "貼り付け"},
        {QWebEnginePage::PasteAndMatchStyle, "書式なしで貼り付け"},
        {QWebEnginePage::Undo, "元に戻す"},
        {QWebEnginePage::Redo, "やり直す"},
        {QWebEnginePage::SelectAll, "すべて選択"},
        {QWebEnginePage::Unselect, "選択を解除"},
        {QWebEnginePage::OpenLinkInThisWindow, "リンクを開く"},
        {QWebEnginePage::OpenLinkInNewWindow, "リンクを新しいウィンドウで開く"},
        {QWebEnginePage::OpenLinkInNewTab, "リンクを新しいタブで開く"},
        {QWebEnginePage::OpenLinkInNewBackgroundTab, "リンクを裏のタブで開く"},
        {QWebEnginePage::CopyLinkToClipboard, "リンクのアドレスをコピー"},
        {QWebEnginePage::DownloadLinkToDisk, "リンク先を保存"},
        {QWebEnginePage::CopyImageToClipboard, "画像をコピー"},
        {QWebEnginePage::CopyImageUrlToClipboard, "画像のアドレスをコピー"},
        {QWebEnginePage::DownloadImageToDisk, "画像を保存"},
        {QWebEnginePage::CopyMediaUrlToClipboard, "メディアのアドレスをコピー"},
        {QWebEnginePage::DownloadMediaToDisk, "メディアを保存"},
        {QWebEnginePage::InspectElement, "要素を調査"},
        {QWebEnginePage::SavePage, "ページを保存"},
        {QWebEnginePage::ViewSource, "ページのソースを表示"},
    };
    // The captions are plain char strings holding UTF-8, hence fromUtf8. An action for which the
    // page returns null is passed over.
    for (const auto& [action, caption] : kCaptions)
        if (QAction* entry = page.action(action))
            entry->setText(QString::fromUtf8(caption));
}

}  // namespace sorenta
