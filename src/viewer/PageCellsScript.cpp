#include "viewer/PageCellsScript.h"

namespace sorenta {

namespace {

// Not the copies of the channel row that the view puts over each later table (sticky heads after the first).
constexpr char kPageCells[] = R"JS(
  function pageCells(doc) {
    var cells = doc.querySelectorAll('td,th');
    if (!doc.documentElement.hasAttribute('data-channel-row'))
      return cells;
    var heads = doc.querySelectorAll('thead');
    var firstSticky = null;
    for (var h = 0; h < heads.length && !firstSticky; ++h)
      if (heads[h].style.position === 'sticky') firstSticky = heads[h];
    return Array.prototype.filter.call(cells, function (c) {
      var head = c.closest('thead');
      return !(head && head.style.position === 'sticky' && head !== firstSticky);
    });
  }
)JS";

}  // namespace

QString WithPageCells(const char* functionExpression)
{
    return QStringLiteral("(function () {") + QString::fromUtf8(kPageCells) + QStringLiteral("return ")
        + QString::fromUtf8(functionExpression).trimmed() + QStringLiteral(";\n})()");
}

}  // namespace sorenta
