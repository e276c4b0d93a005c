#include "import/ImportFailureMessage.h"

namespace sorenta {

std::string ImportFailureMessage()
{
    return "通信状態に問題がある可能性があります。\r\n"
           "作成されたHTMLファイルは正確ではありません\r\n"
           "HTMLファイルを削除し、一度このプログラムを閉じ、\r\n"
           "再度取込みを実施して下さい";
}

}  // namespace sorenta
