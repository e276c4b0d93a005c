/*
 * Builds a font of the requested point size in the first of five Japanese families that the
 * system's font list contains.
 */
#include "qtkit/JapaneseUiFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace sorenta {

QFont JapaneseUiFont(double points)
{
    static const QStringList candidates{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                        QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                                        QStringLiteral("IPAexGothic")};
    QFont font;
    const QStringList families = QFontDatabase::families();
    // List order is preference. With no match, the font keeps the application's default family.
    for (const QString& candidate : candidates) {
        if (families.contains(candidate)) {
            font.setFamily(candidate);
            break;
        }
    }
    font.setPointSizeF(points);
    return font;
}

}  // namespace sorenta
