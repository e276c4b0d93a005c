#pragma once

#include <QTextEdit>

namespace sorenta {

// The main window's address box and message area: plain text on several lines, laid out tightly
// enough that a two-line message fits the box's design height.
class AddressBox final : public QTextEdit {
    Q_OBJECT

public:
    explicit AddressBox(QWidget* parent = nullptr);

signals:
    // Enter was pressed: the window goes to the address, as 移動 does; the box gets no line break.
    void goRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TightenLines();
};

}  // namespace sorenta
