#include "viewer/AddressBox.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace sorenta {

AddressBox::AddressBox(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    document()->setDocumentMargin(1);
    // Every new or replaced line gets the tight line height too.
    connect(this, &QTextEdit::textChanged, this, &AddressBox::TightenLines);
}

void AddressBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit goRequested();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void AddressBox::TightenLines()
{
    // The Japanese fallback fonts ask for far more leading than the box has room for.
    const qreal height = qRound(QFontInfo(font()).pixelSize() * 1.2);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat current = block.blockFormat();
        if (current.lineHeightType() == QTextBlockFormat::FixedHeight && current.lineHeight() == height)
            continue;
        QTextBlockFormat format = current;
        format.setLineHeight(height, QTextBlockFormat::FixedHeight);
        QTextCursor cursor(block);
        cursor.joinPreviousEditBlock();
        cursor.setBlockFormat(format);
        cursor.endEditBlock();
    }
}

}  // namespace sorenta
