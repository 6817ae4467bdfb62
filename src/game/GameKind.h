// SPDX-License-Identifier: GPL-3.0-or-later
// The two games: the typing game and the hitting game.
#pragma once

namespace vantorel {

enum class GameKind { Typing, Hitting };

}  // namespace vantorel
