/*
 * Reduces a transfer's std::exception failures to a bool.
 */
#include "store/MediaTransferUi.h"

#include <exception>

namespace sorenta {

bool RunTransferWork(MediaTransferUi& ui, const std::function<void()>& work)
{
    bool completed = false;
    // The captures are references: RunWork must block until the lambda ends.
    ui.RunWork([&] {
        try {
            work();
            completed = true;
        } catch (const std::exception&) {
            completed = false;
        }
    });
    return completed;
}

}  // namespace sorenta
