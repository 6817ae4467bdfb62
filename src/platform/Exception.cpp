// SPDX-License-Identifier: GPL-3.0-or-later
// The messages the error box shows for each I/O code.
#include "platform/Exception.h"

namespace vantorel {

InOutError::InOutError(int code) : Exception(inOutMessage(code)), code_(code) {}

QString inOutMessage(int code)
{
    switch (code) {
    case 2: return QStringLiteral("ﾌｧｲﾙが見つかりません");
    case 3: return QStringLiteral("不正なﾌｧｲﾙ名です");
    case 4: return QStringLiteral("ｵｰﾌﾟﾝしたﾌｧｲﾙが多すぎます");
    case 5: return QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
    case 100: return QStringLiteral("ﾌｧｲﾙの末尾以降を読み込みました");
    case 101: return QStringLiteral("ﾃﾞｨｽｸがいっぱいです");
    case 106: return QStringLiteral("入力値が数値ではありません");
    default: return QStringLiteral("I/O ｴﾗｰ (%1)").arg(code);
    }
}

}  // namespace vantorel
