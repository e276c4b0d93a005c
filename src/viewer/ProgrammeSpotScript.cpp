/*
 * Makes the script call that describes a point on a page, and turns its answer back into a
 * PageSpot. The cell's number comes from pageCells(), which WithPageCells puts in scope, and the
 * texts come from one walk through the cell.
 */
#include "viewer/ProgrammeSpotScript.h"

#include "viewer/PageCellsScript.h"

#include <QVariantMap>

namespace sorenta {

namespace {

// The walk gathers the cell's text and takes a copy as `before` when it reaches the node under the
// point. With "19:00 News" in one text node and the caret at offset 5, `before` ends in "19:00".
// If the caret lies outside the cell, `before` is the whole text. Block elements and BR add a
// blank, so that words on separate lines do not run together. When cut, cellText keeps its
// beginning and textBefore its end, the part nearest the point. The function is left uncalled and
// without a semicolon, because WithPageCells puts it after a `return`.
constexpr char kScript[] = R"JS(
(function (x, y) {
  var doc = document;
  var hit = doc.elementFromPoint(x, y);
  var cell = hit && hit.closest('td,th');
  if (!cell) return null;
  var cells = pageCells(doc);
  var index = Array.prototype.indexOf.call(cells, cell);
  if (index < 0) return null;
  var caret = doc.caretRangeFromPoint ? doc.caretRangeFromPoint(x, y) : null;
  var stopNode = caret && cell.contains(caret.startContainer) ? caret.startContainer : null;
  var stopOffset = caret ? caret.startOffset : 0;
  var blocks = /^(BR|P|LI|HR|UL|OL|DL|DT|DD|H[1-6]|DIV|PRE|CENTER|BLOCKQUOTE|TD|TH|TR|TABLE)$/;
  var hidden = /^(SCRIPT|STYLE|TITLE|NOSCRIPT|TEXTAREA)$/;
  var text = '', before = null;
  function add(s) { text += s; }
  var walker = doc.createTreeWalker(cell, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
    acceptNode: function (n) {
      return n.nodeType === 1 && hidden.test(n.nodeName) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
    }
  });
  for (var n = walker.currentNode; n; n = walker.nextNode()) {
    if (n.nodeType === 1) {
      if (n !== cell && blocks.test(n.nodeName)) add(' ');
      if (before === null && n === stopNode) before = text;
      continue;
    }
    if (before === null && n === stopNode) before = text + n.data.substring(0, stopOffset);
    add(n.data);
  }
  function collapse(s) { return s.replace(/[ \t\n\r\f\u3000\u00a0]+/g, ' ').replace(/^ | $/g, ''); }
  if (before === null) before = text;
  return { cell: index, cellText: collapse(text).substring(0, 4000), textBefore: collapse(before).slice(-2000) };
})
)JS";

}  // namespace

QString ProgrammeSpotScript(const QPointF& point)
{
    // The wrapped script evaluates to the function itself, so the appended "(12.5, 40)" is what
    // calls it with the point.
    return WithPageCells(kScript) + QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

std::optional<PageSpot> SpotOfScriptValue(const QVariant& value)
{
    // A null answer, or one that is no object, becomes an empty map and fails the test for "cell".
    const QVariantMap map = value.toMap();
    if (!map.contains(QStringLiteral("cell")))
        return std::nullopt;
    bool number = false;
    const int cell = map.value(QStringLiteral("cell")).toInt(&number);
    // Text that is no number leaves the flag false, so it is not taken for cell 0.
    if (!number || cell < 0)
        return std::nullopt;
    return PageSpot{cell, map.value(QStringLiteral("cellText")).toString().toStdString(),
                    map.value(QStringLiteral("textBefore")).toString().toStdString()};
}

}  // namespace sorenta
