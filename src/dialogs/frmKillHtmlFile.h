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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Load();
    void Activate();
    void OptionClicked();
    void DeleteClicked();

    // The controls; each keeps the design's name as its object name (in brackets).
    // Option1 0 "全てを削除する", 1 "一昨日(おととい)以前を削除する", 2 "指定日以前を削除する".
    std::array<QRadioButton*, 3> deleteOptions_{};
    QListWidget* dateList_ = nullptr;      // List1: the distinct page dates, sorted
    QListWidget* fileNameList_ = nullptr;  // List2, hidden: every file name of the html folder
    QPushButton* deleteButton_ = nullptr;  // Command1 "削除実行"
    QPushButton* cancelButton_ = nullptr;  // Command2 "キャンセル"

    std::filesystem::path programFolder_;
    const Clock& clock_;
    MessageBoxes& boxes_;
    // The names as the folder gave them (fileNameList_ shows them as text).
    std::vector<std::string> fileNames_;
    bool activated_ = false;
};

}  // namespace sorenta
