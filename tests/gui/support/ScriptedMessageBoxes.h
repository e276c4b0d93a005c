#pragma once

#include "qtkit/MessageBoxes.h"

#include <QStringList>
#include <deque>

namespace sorenta {

// Records every message box and answers Yes/No questions from a queue (No when the queue is empty).
class ScriptedMessageBoxes final : public MessageBoxes {
public:
    void Inform(QWidget*, const QString& text) override { shown.append(text); }
    bool AskYesNo(QWidget*, const QString& text) override
    {
        shown.append(text);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Stop(QWidget*, const QString& text) override { shown.append(text); }

    QStringList shown;
    std::deque<bool> answers;
};

}  // namespace sorenta
