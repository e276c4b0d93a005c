#pragma once

#include <QDialog>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QRadioButton;

namespace sorenta {

class Clock;
class MessageBoxes;

// Deletes stored pages of every region: all of them, those of the day before yesterday and earlier,
// or those up to a date chosen from the dates in the store. The image folder is never touched.
class frmKillHtmlFile final : public QDialog {
    Q_OBJECT

public:
    frmKillHtmlFile(std::filesystem::path programFolder, const Clock& clock, MessageBoxes& boxes,
                    QWidget* parent = nullptr);

    // 0 "全てを削除する", 1 "一昨日(おととい)以前を削除する", 2 "指定日以前を削除する".
    std::array<QRadioButton*, 3> Option1{};
    QListWidget* List1 = nullptr;  // the distinct page dates, sorted
    QListWidget* List2 = nullptr;  // hidden: every file name of the html folder
    QPushButton* Command1 = nullptr;  // "削除実行"
    QPushButton* Command2 = nullptr;  // "キャンセル"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Load();
    void Activate();
    void OptionClicked();
    void Command1Clicked();

    std::filesystem::path programFolder_;
    const Clock& clock_;
    MessageBoxes& boxes_;
    // The names as the folder gave them (List2 shows them as text).
    std::vector<std::string> fileNames_;
    bool activated_ = false;
};

}  // namespace sorenta
