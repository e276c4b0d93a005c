/*
 * Builds the JavaScript call that marks a search hit on a shown page. The C++ side only writes the
 * arguments as JSON behind a fixed function; the work is done in the page. There the page's text
 * is flattened into one string with parallel lists of text nodes and offsets, so that a place
 * found in the string leads back to a DOM range. Attributes left on the marked elements carry the
 * state from one call to the next, which undoes them before it searches.
 */
#include "viewer/SearchHitScript.h"

#include "viewer/PageCellsScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace sorenta {

namespace {

// Reads the page's text as the search does (runs of blanks as one space, a line break or a block as a
// blank), keeping for each character the text node and offset it comes from.
constexpr char kScript[] = R"JS(
(function (mark, clear) {
  var doc = document;
  var old = doc.querySelectorAll('[data-getsorenta-hit]');
  for (var i = 0; i < old.length; ++i) {
    var o = old[i];
    if (o.getAttribute('data-getsorenta-hit') === 'text') {
      var parent = o.parentNode;
      while (o.firstChild) parent.insertBefore(o.firstChild, o);
      parent.removeChild(o);
      parent.normalize();
    } else {
      o.style.outline = o.getAttribute('data-getsorenta-outline') || '';
      o.removeAttribute('data-getsorenta-hit');
      o.removeAttribute('data-getsorenta-outline');
    }
  }
  var selection = window.getSelection();
  selection.removeAllRanges();
  if (!mark.text) return null;
  var blocks = /^(BR|P|LI|HR|UL|OL|DL|DT|DD|H[1-6]|DIV|PRE|CENTER|BLOCKQUOTE)$/;
  var hidden = /^(SCRIPT|STYLE|TITLE|NOSCRIPT|TEXTAREA)$/;
  function blank(c) { return c === ' ' || c === '\t' || c === '\n' || c === '\r' || c === '\f' || c === '\u3000' || c === '\u00a0'; }
  // The first place of the text in root's text after the node `after` (none: from root's start).
  function find(root, after) {
    var text = '', nodes = [], offsets = [], last = true, started = !after;
    var walker = doc.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
      acceptNode: function (n) {
        return n.nodeType === 1 && hidden.test(n.nodeName) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
      }
    });
    for (var n = walker.currentNode; n; n = walker.nextNode()) {
      if (!started) { started = n === after; continue; }
      if (n.nodeType === 1) {
        if (blocks.test(n.nodeName) && !last) { text += ' '; nodes.push(null); offsets.push(0); last = true; }
        continue;
      }
      var data = n.data;
      for (var k = 0; k < data.length; ++k) {
        var c = data[k];
        if (blank(c)) { if (last) continue; c = ' '; last = true; } else { last = false; }
        text += c; nodes.push(n); offsets.push(k);
      }
    }
    var at = text.indexOf(mark.text);
    if (at < 0) return null;
    var end = at + mark.text.length - 1;
    while (at <= end && !nodes[at]) ++at;
    while (end >= at && !nodes[end]) --end;
    if (at > end) return null;
    var range = doc.createRange();
    range.setStart(nodes[at], offsets[at]);
    range.setEnd(nodes[end], offsets[end] + 1);
    return range;
  }
  var cells = pageCells(doc);
  var cell = mark.cell >= 0 && mark.cell < cells.length ? cells[mark.cell] : null;
  var range = cell ? find(cell, null) : null;
  if (!range) {
    var anchor = mark.anchor ? doc.getElementsByName(mark.anchor)[0] : null;
    range = find(doc.body, anchor || null) || (anchor ? find(doc.body, null) : null);
    if (!range) return null;
    var inside = range.startContainer.parentElement;
    cell = (inside && inside.closest('td,th')) || inside;
  }
  if (range.startContainer === range.endContainer) {
    var span = doc.createElement('span');
    span.setAttribute('data-getsorenta-hit', 'text');
    span.style.background = '#ffd54f';
    span.style.color = '#000';
    range.surroundContents(span);
    range = doc.createRange();
    range.selectNodeContents(span);
  }
  selection.addRange(range);
  cell.setAttribute('data-getsorenta-hit', 'cell');
  cell.setAttribute('data-getsorenta-outline', cell.style.outline || '');
  cell.style.outline = '3px solid #f57c00';
  // The free band of the view, below the channel row that stays on top: all of it, or the larger part
  // above or below what covers the target.
  var view = window.innerHeight;
  var head = Math.min(view, parseFloat(getComputedStyle(doc.documentElement).scrollPaddingTop) || 0);
  function band(r) {
    var top = head, bottom = view;
    if (clear && clear[0] < r.right && clear[0] + clear[2] > r.left && clear[1] < bottom && clear[1] + clear[3] > top) {
      if (clear[1] - top >= bottom - (clear[1] + clear[3])) bottom = Math.max(top, clear[1]);
      else top = Math.min(bottom, clear[1] + clear[3]);
    }
    return [top, bottom];
  }
  // The cell, or the hit's text when the cell is taller than the band.
  function target() {
    var r = cell.getBoundingClientRect(), b = band(r);
    return r.height <= b[1] - b[0] ? r : range.getBoundingClientRect();
  }
  var r = target();
  if (r.left < 0 || r.right > window.innerWidth)
    window.scrollBy(r.left - Math.max(0, (window.innerWidth - r.width) / 2), 0);
  r = target();
  var b = band(r), height = Math.min(r.height, b[1] - b[0]);
  window.scrollBy(0, r.top - (b[0] + Math.max(0, (b[1] - b[0] - height) / 2)));
  r = target();
  return [r.left, r.top, r.width, r.height];
})
)JS";

}  // namespace

// The old mark has to go before the search: its span splits a text node, so it is unwrapped and
// the pieces joined again, and the cell gets back the outline saved in its attribute. An empty
// text ends the script there, so an empty mark only clears. For a node holding "a", two blanks and
// "b", the flattened text is "a b" with offsets 0, 1 and 3; a match of all of it gives the range 0
// to 3 + 1 = 4, both blanks included.
QString SearchHitScript(const HitMark& mark, const QRect& keepClear)
{
    // The script reads these keys by name from its first parameter, so a key renamed here must be
    // renamed there. JSON quoting keeps quotes and line breaks in the text from ending the
    // literal.
    QJsonObject argument;
    argument.insert(QStringLiteral("text"), mark.text);
    // -1, or a number past the page's last cell, sends the script to the search by anchor.
    argument.insert(QStringLiteral("cell"), mark.cell);
    argument.insert(QStringLiteral("anchor"), mark.anchor);
    // Null leaves the whole band below the channel row free. A rectangle that shares columns with
    // the target leaves the larger part above or below it: in a view 800 high with a row of 40,
    // one at y 300 and 200 high leaves 260 above and 300 below, so the band is 500 to 800 and a
    // cell 100 high is scrolled to 600.
    const QString clear = keepClear.isEmpty()
        ? QStringLiteral("null")
        : QString::fromUtf8(QJsonDocument(QJsonArray{keepClear.x(), keepClear.y(), keepClear.width(), keepClear.height()})
                                .toJson(QJsonDocument::Compact));
    // The script needs pageCells, which WithPageCells provides, to turn the cell number into an
    // element. It ends as a function in parentheses, so the arguments appended here call it. A
    // match within one text node gets the coloured span; one across several is only selected,
    // since surroundContents throws on a partly covered element.
    return WithPageCells(kScript) + QStringLiteral("(")
        + QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact)) + QStringLiteral(", ") + clear
        + QStringLiteral(")");
}

}  // namespace sorenta
