// SPDX-License-Identifier: GPL-3.0-or-later
// The messages the error box shows for each I/O code.
#include "platform/Exception.h"

#include <QCoreApplication>

namespace vantorel {

InOutError::InOutError(int code) : Exception(inOutMessage(code)), code_(code) {}

QString inOutMessage(int code)
{
    switch (code) {
    case 2: return QCoreApplication::translate("InOutError", "ﾌｧｲﾙが見つかりません");
    case 3: return QCoreApplication::translate("InOutError", "不正なﾌｧｲﾙ名です");
    case 4: return QCoreApplication::translate("InOutError", "ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます");
    case 5: return QCoreApplication::translate("InOutError", "ﾌｧｲﾙへのｱｸｾｽが拒否されました");
    case 100: return QCoreApplication::translate("InOutError", "ﾌｧｲﾙの末尾以降を読み込みました");
    case 101: return QCoreApplication::translate("InOutError", "ﾃﾞｨｽｸがいっぱいです");
    case 106: return QCoreApplication::translate("InOutError", "入力値が数値ではありません");
    default: return QCoreApplication::translate("InOutError", "I/O ｴﾗｰ (%1)").arg(code);
    }
}

}  // namespace vantorel
