// SPDX-License-Identifier: GPL-3.0-or-later
// The three games: the typing game, the hitting game and the practice of weak letters.
#pragma once

#include <optional>
#include <string_view>

namespace vantorel {

// The practice game is the typing game with its letters drawn by the player's weak letters, and
// no best record.
enum class GameKind { Typing, Hitting, Practice };

// The game's name in "History.sqlite" and in the driver's lines ("typing", "hitting", "practice").
constexpr const char* gameKindName(GameKind game)
{
    switch (game) {
    case GameKind::Hitting: return "hitting";
    case GameKind::Practice: return "practice";
    case GameKind::Typing: break;
    }
    return "typing";
}

constexpr std::optional<GameKind> gameKindNamed(std::string_view name)
{
    for (const GameKind game : {GameKind::Typing, GameKind::Hitting, GameKind::Practice})
        if (name == gameKindName(game)) return game;
    return std::nullopt;
}

// Whether the game scores typed letters (the typing game and the practice), rather than hits.
constexpr bool typesLetters(GameKind game) { return game != GameKind::Hitting; }

}  // namespace vantorel
