#pragma once

#include <QIcon>
#include <QImage>

namespace sorenta {

// The program's icon: a television screen with the listing's hour marks, drawn at start.
QIcon ProgramIcon();

// The icon drawn at one size (square, transparent background); the package's icon files are these.
QImage ProgramIconImage(int size);

}  // namespace sorenta
