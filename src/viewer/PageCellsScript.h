#pragma once

#include <QString>

namespace sorenta {

// Makes `functionExpression` (a script's function, not yet called) see `pageCells(doc)`: the page's
// own cells in page order, numbered as the store search numbers them, so a search hit and a right click
// name the same cell.
QString WithPageCells(const char* functionExpression);

}  // namespace sorenta
