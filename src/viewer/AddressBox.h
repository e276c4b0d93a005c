#pragma once

#include <QTextEdit>

namespace sorenta {

// The main window's address box and message area: plain text on several lines, laid out tightly
// enough that a two-line message fits the box's design height.
class AddressBox final : public QTextEdit {
    Q_OBJECT

public:
    explicit AddressBox(QWidget* parent = nullptr);

private:
    void TightenLines();
};

}  // namespace sorenta
