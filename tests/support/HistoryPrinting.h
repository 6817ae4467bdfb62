// SPDX-License-Identifier: GPL-3.0-or-later
// How GoogleTest shows a game record and a text when a comparison fails: fields, not bytes.
#pragma once

#include "game/GameRecord.h"

#include <QString>
#include <ostream>

// Found by argument-dependent lookup, in QString's own namespace.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace vantorel {

inline void PrintTo(const LetterFigures& f, std::ostream* out)
{
    *out << "{stood " << f.stood << ", typed " << f.typed << ", dropped " << f.dropped << ", scored " << f.scored;
    if (f.meanTypeMs) *out << ", " << *f.meanTypeMs << "ms";
    *out << '}';
}

inline void PrintTo(const GameRecord& r, std::ostream* out)
{
    *out << "{id " << r.id << ", " << gameKindName(r.game) << ", at " << r.playedAt.utcMs << "ms"
         << (r.playedAt.utcOffsetMinutes >= 0 ? "+" : "") << r.playedAt.utcOffsetMinutes << "min, count " << r.count
         << ", best before " << r.bestBefore << (r.newBest ? ", new best" : "") << ", letters";
    for (size_t i = 0; i < r.letters.size(); ++i) {
        const LetterFigures& f = r.letters[i];
        if (f == LetterFigures{}) continue;
        *out << ' ' << char('A' + i) << '(' << f.stood << ' ' << f.typed << ' ' << f.dropped << ' ' << f.scored;
        if (f.meanTypeMs) *out << ' ' << *f.meanTypeMs << "ms";
        *out << ')';
    }
    *out << ", wrong keys";
    for (const auto& [code, times] : r.wrongKeys) *out << ' ' << code << 'x' << times;
    *out << '}';
}

}  // namespace vantorel
