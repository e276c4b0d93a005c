#pragma once

#include <QIcon>

namespace sorenta {

// The program's icon: a television screen with the listing's hour marks, drawn at start.
QIcon ProgramIcon();

}  // namespace sorenta
