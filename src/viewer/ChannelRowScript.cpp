/*
 * Packs a JavaScript source as a web engine script that keeps the channel row of a stored listing
 * in view. The script first checks that the page is such a listing and only then changes it,
 * marking the root element so that a second run does nothing.
 */
#include "viewer/ChannelRowScript.h"

namespace sorenta {

namespace {

// Tables count when they hold an anchor named like L19, and each is listed once. The first table's
// top row must hold an image and no such anchor. A sticky head stays only within its own table, so
// the later tables get a clone of the row unless they have a head already. The scroll padding
// follows the tallest head, rounded up: 40.2 pixels give 41px.
const char* const kSource = R"JS(
(function () {
  if (location.protocol !== 'file:')
    return;
  var root = document.documentElement;
  if (root.hasAttribute('data-channel-row'))
    return;
  var hourAnchor = /^L\d+$/;
  var tables = [];
  var anchors = document.getElementsByTagName('a');
  for (var i = 0; i < anchors.length; ++i) {
    if (!hourAnchor.test(anchors[i].name))
      continue;
    var table = anchors[i].closest('table');
    if (table && tables.indexOf(table) < 0)
      tables.push(table);
  }
  if (tables.length === 0)
    return;
  var row = tables[0].rows[0];
  if (!row || row.getElementsByTagName('img').length === 0)
    return;
  var links = row.getElementsByTagName('a');
  for (var j = 0; j < links.length; ++j) {
    if (hourAnchor.test(links[j].name))
      return;  // the first row is an hour: the listing has no channel row
  }
  root.setAttribute('data-channel-row', '');
  var heads = [];
  function stick(head) {
    head.style.position = 'sticky';
    head.style.top = '0';
    head.style.zIndex = '1';
    heads.push(head);
  }
  var firstHead = row.parentNode;
  if (firstHead.tagName !== 'THEAD') {
    firstHead = tables[0].createTHead();
    firstHead.appendChild(row);
  }
  stick(firstHead);
  for (var k = 1; k < tables.length; ++k) {
    if (tables[k].tHead)
      continue;
    var head = tables[k].createTHead();
    head.appendChild(row.cloneNode(true));
    stick(head);
  }
  function leaveRoom() {
    var height = 0;
    for (var h = 0; h < heads.length; ++h)
      height = Math.max(height, heads[h].getBoundingClientRect().height);
    root.style.scrollPaddingTop = Math.ceil(height) + 'px';
  }
  leaveRoom();
  window.addEventListener('resize', leaveRoom);
})();
)JS";

}  // namespace

QWebEngineScript ChannelRowScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("channel-row"));
    script.setSourceCode(QString::fromUtf8(kSource));
    // The script searches for anchors and tables as soon as it runs, so the document must have
    // been parsed by then.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

}  // namespace sorenta
