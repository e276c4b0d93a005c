// Writes the program's icon as PNG files for the desktop's icon theme:
//   icon-render FOLDER SIZE...   writes FOLDER/SIZExSIZE/apps/getsorenta.png for each size
#include "viewer/ProgramIcon.h"

#include <QDir>
#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fputs("usage: icon-render FOLDER SIZE...\n", stderr);
        return 2;
    }
    // Painting shapes into an image needs no application object and no screen.
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = std::stoi(argv[i]);
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        if (!QDir().mkpath(folder) ||
            !sorenta::ProgramIconImage(size).save(folder + QStringLiteral("/getsorenta.png"), "PNG")) {
            std::fprintf(stderr, "icon-render: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
