#pragma once

#include "qtkit/MessageBoxes.h"

#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

namespace sorenta {

// Where a dialog of the given size goes to sit in the middle of a desktop of the given size: half the
// desktop less half the dialog on each axis, every halving truncated (1024 x 768 and 333 x 401 give 346, 184).
QPoint CentredDialogPlace(int desktopWidth, int desktopHeight, int dialogWidth, int dialogHeight);

// Where the chooser opens without a start folder of its own (first use, or one that is gone): the
// first folder mounted under one of mediaRoots (removable media), else home.
QString FirstUseFolder(const QStringList& mediaRoots, const QString& home);
// Where this user's removable media are mounted: /media/USER and /run/media/USER.
QStringList RemovableMediaRoots();

// Asks for a folder with a directory chooser that shows the prompt above the folders. owner 0 means
// no owner window; root is the top of the tree (0 = all of it); flags bit 1 allows only folders of
// the file system (always so here). With a start folder the chooser opens there, centred on the
// screen; without one, at FirstUseFolder. Its dates and sizes are written the Japanese way. Returns the chosen folder exactly as the chooser reports it, or empty text when cancelled.
// An error inside is shown with the stop icon and gives empty text.
QString ChooseFolder(const QString& prompt, QWidget* owner, void* root, int flags, const QString& startFolder,
                     MessageBoxes& boxes);

}  // namespace sorenta
