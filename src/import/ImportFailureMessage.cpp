#include "import/ImportFailureMessage.h"

namespace sorenta {

std::string ImportFailureMessage(const WriteFailure& cause)
{
    // A file that could not be written is named below, as the connection was not to blame then.
    return WithWriteFailureLine("通信状態に問題がある可能性があります。\r\n"
                                "これまでに保存したページはそのまま残っています。\r\n"
                                "時間をおいて再度実施するか、設定の番組表サイトを確認して下さい",
                                cause);
}

}  // namespace sorenta
