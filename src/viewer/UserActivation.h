#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

namespace sorenta {

// Whether the user has just clicked or typed in a widget (the browser view): a page may move or
// start a download on the user's act, never on its own. Each act counts once, and only for a short
// time, as a click is followed at once by what it asks for.
class UserActivation final : public QObject {
public:
    explicit UserActivation(QWidget* widget);
    ~UserActivation() override;

    // True once for each act of the user within the last moments.
    bool Take();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    QElapsedTimer since_;
    bool pending_ = false;
};

}  // namespace sorenta
