#pragma once

#include <QString>

class QWidget;

namespace sorenta {

// Every message box of the program goes through this, so tests can answer them.
// Boxes carry the program's title "GetSorenta" and no icon unless the kind says otherwise.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // OK only.
    virtual void Inform(QWidget* parent, const QString& text) = 0;
    // Yes and No; true for Yes.
    virtual bool AskYesNo(QWidget* parent, const QString& text) = 0;
    // OK only, with the stop icon (errors caught inside the folder picker).
    virtual void Stop(QWidget* parent, const QString& text) = 0;
};

// The real boxes (QMessageBox).
class QtMessageBoxes final : public MessageBoxes {
public:
    void Inform(QWidget* parent, const QString& text) override;
    bool AskYesNo(QWidget* parent, const QString& text) override;
    void Stop(QWidget* parent, const QString& text) override;
};

inline const QString kProgramTitle = QStringLiteral("GetSorenta");

}  // namespace sorenta
