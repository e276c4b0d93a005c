#pragma once

#include <QFont>

namespace sorenta {

// "ＭＳ Ｐゴシック" when the system has it, else a Japanese font the setup installs, at the given points.
QFont JapaneseUiFont(double points);

}  // namespace sorenta
