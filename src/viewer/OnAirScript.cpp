/*
 * Hands out the text of a script that remembers a page's programmes and repaints them for one
 * minute. The first run with a number reads the page: anchors give rows their hours, a column grid
 * that honours colspan and rowspan places the cells, starts sorted by column give programmes their
 * stops, and cells without a start are tied to the programme running there. That state stays on
 * `window`, so later runs must use the same script world to find it. It is built only once because
 * building wraps parts of cells in new spans, adds a style element and listens for resizes.
 */
#include "viewer/OnAirScript.h"

namespace sorenta {

namespace {

// The programmes are found once a page (the parts of cells that hold several programmes wrapped in
// a block of their own) and kept in the viewer's world; each minute only moves the classes and the
// line.
constexpr char kScript[] = R"JS(
(function (now) {
  if (location.protocol !== 'file:')
    return null;
  var doc = document;
  var kept = window.__getsorentaOnAir;
  if (!kept && now === null)
    return null;
  var blocks = /^(P|LI|HR|UL|OL|DL|DT|DD|H[1-6]|DIV|PRE|CENTER|BLOCKQUOTE|TABLE|TBODY|THEAD|TFOOT|TR|TD|TH)$/;
  var skipped = /^(SCRIPT|STYLE|NOSCRIPT|TITLE)$/;
  var dayEnd = 29 * 60;

  function digits(text) {
    return parseInt(text.replace(/[\uFF10-\uFF19]/g, function (d) { return String.fromCharCode(d.charCodeAt(0) - 0xFF10 + 48); }), 10);
  }
  // H:MM, HH:MM (ASCII or full-width) or H時MM分 at the start of a line's text: minutes after 0:00
  // of the broadcast date, read in a row of `hour` (after 24:00 the site writes 0:30 for 24:30).
  var clock = /^[\s\u3000]*([0-9\uFF10-\uFF19]{1,2})(?:[:\uFF1A]([0-9\uFF10-\uFF19]{2})(?![0-9\uFF10-\uFF19])|\u6642([0-9\uFF10-\uFF19]{1,2})(?![0-9\uFF10-\uFF19]))/;
  function clockAt(text, hour) {
    var m = clock.exec(text);
    if (!m)
      return -1;
    var h = digits(m[1]);
    var minute = digits(m[2] !== undefined ? m[2] : m[3]);
    if (h > 29 || minute > 59)
      return -1;
    if (hour >= 24 && h < 24)
      h += 24;
    return h * 60 + minute;
  }
  function isBlock(node) { return node.nodeType === 1 && blocks.test(node.nodeName); }

  // The element of each start: the cell when it holds one programme and nothing before it, else the
  // block that holds the start, else the run of inline nodes from the start to the next start or block.
  function partition(container, nodes, out) {
    var kids = [];
    for (var n = container.firstChild; n; n = n.nextSibling)
      kids.push(n);
    var own = kids.map(function (k) { return nodes.filter(function (s) { return k === s || k.contains(s); }); });
    for (var i = 0; i < kids.length; ++i) {
      if (own[i].length === 0)
        continue;
      if (own[i].length > 1) {
        partition(kids[i], own[i], out);
        continue;
      }
      if (isBlock(kids[i])) {
        out.set(own[i][0], kids[i]);
        continue;
      }
      var run = [kids[i]];
      for (var j = i + 1; j < kids.length && own[j].length === 0 && !isBlock(kids[j]); ++j)
        run.push(kids[j]);
      var wrap = doc.createElement('span');
      wrap.setAttribute('data-getsorenta-programme', '');
      wrap.style.display = 'block';
      container.insertBefore(wrap, kids[i]);
      run.forEach(function (r) { wrap.appendChild(r); });
      out.set(own[i][0], wrap);
    }
  }

  function build() {
    var hourAnchor = /^L(\d{1,2})$/;
    var rowHour = new Map();
    var tables = [];
    var anchors = doc.getElementsByTagName('a');
    for (var a = 0; a < anchors.length; ++a) {
      var found = hourAnchor.exec(anchors[a].name || '');
      var row = found && anchors[a].closest('tr');
      if (!row)
        continue;
      var number = parseInt(found[1], 10);
      var hour = number < 5 ? number + 24 : number;
      if (hour > 28 || rowHour.has(row))
        continue;
      rowHour.set(row, hour);
      var table = row.closest('table');
      if (tables.indexOf(table) < 0)
        tables.push(table);
    }
    var programmes = [], carried = [], hours = {}, columns = {};

    function readCell(cell, column, span, hour) {
      var starts = [], lineStart = true, leading = false;
      (function walk(node) {
        for (var n = node.firstChild; n; n = n.nextSibling) {
          if (n.nodeType === 3) {
            if (!/[^\s\u3000]/.test(n.data))
              continue;
            var minutes = lineStart ? clockAt(n.data, hour) : -1;
            lineStart = false;
            if (minutes >= 0)
              starts.push({node: n, minutes: minutes});
            else if (starts.length === 0)
              leading = true;
          } else if (n.nodeType === 1 && !skipped.test(n.nodeName)) {
            if (n.nodeName === 'BR') {
              lineStart = true;
              continue;
            }
            var block = blocks.test(n.nodeName);
            if (block)
              lineStart = true;
            walk(n);
            if (block)
              lineStart = true;
          }
        }
      })(cell);
      var cols = [];
      for (var c = column; c < column + span; ++c)
        cols.push(c);
      if (starts.length === 0) {
        carried.push({el: cell, column: column, minute: hour * 60});
        return;
      }
      var elements = new Map();
      if (starts.length === 1 && !leading)
        elements.set(starts[0].node, cell);
      else
        partition(cell, starts.map(function (s) { return s.node; }), elements);
      starts.forEach(function (s) {
        var p = {el: elements.get(s.node), start: s.minutes, stop: -1, columns: cols};
        if (!p.el)
          return;
        programmes.push(p);
        cols.forEach(function (k) { (columns[k] = columns[k] || []).push(p); });
      });
    }

    tables.forEach(function (table) {
      var spanLeft = [], spanHour = -1;
      for (var r = 0; r < table.rows.length; ++r) {
        var row = table.rows[r];
        var own = rowHour.has(row);
        var hour = own ? rowHour.get(row) : (spanLeft[0] > 0 ? spanHour : -1);
        var cursor = 0;
        for (var c = 0; c < row.cells.length; ++c) {
          var cell = row.cells[c];
          while (spanLeft[cursor] > 0)
            ++cursor;
          var span = Math.max(1, Math.min(cell.colSpan || 1, 128));
          var down = Math.max(1, Math.min(cell.rowSpan || 1, 64));
          var column = cursor;
          for (var k = column; k < column + span; ++k)
            spanLeft[k] = down;
          cursor += span;
          if (hour < 0)
            continue;
          if (own && c === 0) {
            spanHour = down > 1 && column === 0 ? hour : -1;
            if (!hours[hour])
              hours[hour] = {row: row, cell: cell};
            continue;
          }
          readCell(cell, column, span, hour);
        }
        for (var s = 0; s < spanLeft.length; ++s)
          if (spanLeft[s] > 0)
            --spanLeft[s];
      }
    });

    // A programme ends at the next start in its column (the latest of its columns').
    Object.keys(columns).forEach(function (k) {
      var list = columns[k].slice().sort(function (x, y) { return x.start - y.start; });
      list.forEach(function (p, i) {
        var next = dayEnd;
        for (var j = i + 1; j < list.length; ++j)
          if (list[j].start > p.start) {
            next = list[j].start;
            break;
          }
        p.stop = Math.max(p.stop, next);
      });
    });
    // A cell without a start carries on the programme that runs in its column when its hour begins.
    carried.forEach(function (c) {
      c.programme = null;
      (columns[c.column] || []).forEach(function (p) {
        if (p.start <= c.minute && c.minute < p.stop && (!c.programme || p.start > c.programme.start))
          c.programme = p;
      });
    });
    var style = doc.createElement('style');
    style.id = 'getsorenta-onair-style';
    style.textContent =
      '.getsorenta-onair{background-image:linear-gradient(rgba(255,160,0,.14),rgba(255,160,0,.14))!important;' +
      'box-shadow:inset 0 0 0 2px #e8590c!important}' +
      // Faded in its text, over the site's own cell colour.
      '.getsorenta-over,.getsorenta-over *{color:#9a9a9a!important}' +
      '.getsorenta-over img{opacity:.4!important}' +
      '#getsorenta-now-line{position:absolute;height:2px;background:#d9001b;pointer-events:none;z-index:0;' +
      'box-shadow:0 0 2px rgba(255,255,255,.9)}';
    (doc.head || doc.documentElement).appendChild(style);
    var state = {programmes: programmes, carried: carried, hours: hours, now: null};
    window.addEventListener('resize', function () { placeLine(state); });
    return state;
  }

  function placeLine(state) {
    var line = doc.getElementById('getsorenta-now-line');
    if (line)
      line.remove();
    if (state.now === null)
      return;
    var hour = Math.floor(state.now / 60);
    var at = state.hours[hour];
    if (!at)
      return;
    var band = at.cell.getBoundingClientRect();
    var across = at.row.getBoundingClientRect();
    line = doc.createElement('div');
    line.id = 'getsorenta-now-line';
    line.setAttribute('data-hour', String(hour));
    line.style.left = (across.left + window.scrollX) + 'px';
    line.style.width = across.width + 'px';
    line.style.top = Math.round(band.top + window.scrollY + band.height * (state.now % 60) / 60 - 1) + 'px';
    doc.body.appendChild(line);
  }

  function mark(el, p, now) {
    el.classList.remove('getsorenta-onair', 'getsorenta-over');
    if (now === null || !p)
      return;
    if (p.stop <= now)
      el.classList.add('getsorenta-over');
    else if (p.start <= now)
      el.classList.add('getsorenta-onair');
  }

  if (!kept)
    kept = window.__getsorentaOnAir = build();
  kept.now = now;
  kept.programmes.forEach(function (p) { mark(p.el, p, now); });
  kept.carried.forEach(function (c) { mark(c.el, c.programme, now); });
  placeLine(kept);
  return kept.programmes.length;
})(%1);
)JS";

}  // namespace

// Minutes count from 0:00 of the broadcast date: anchor L1 stands for hour 25, and 0:30 in a row
// of hour 24 becomes 24 * 60 + 30 = 1470. Stops are exclusive: with starts at 19:00 (1140) and
// 19:54 (1194) in one column, minute 1193 still marks the first as on air and 1194 marks it as
// over. A programme across several columns keeps the latest stop found among them, and equal
// starts in a column do not end each other.
QString OnAirScript(std::optional<int> minuteOfBroadcastDay)
{
    // An empty value becomes the literal null. On a page without kept state the script then
    // returns before touching anything; with it, the run takes off the classes and the line but
    // leaves the wrappers in place. A number such as 1170 puts the line in the row of hour 19,
    // 30/60 down the height of its hour cell, less one pixel to centre the two-pixel line; an hour
    // without a row gets no line. arg() replaces every %1 in the text, so that marker must stand
    // nowhere in the script but in the closing call.
    return QString::fromUtf8(kScript).arg(minuteOfBroadcastDay ? QString::number(*minuteOfBroadcastDay)
                                                                : QStringLiteral("null"));
}

}  // namespace sorenta
