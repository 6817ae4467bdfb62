// SPDX-License-Identifier: GPL-3.0-or-later
// A banner: the "Title", "New" or "End" picture, centred on the playfield, with no behaviour.
#pragma once

#include "game/Playfield.h"

namespace vantorel {

class Banner final : public ImageSprite {
public:
    // Sized 0 x 0 at the playfield's middle, so the picture is centred on (144, 49).
    explicit Banner(Playfield& playfield) : ImageSprite(&playfield)
    {
        x = 144.0;
        y = 49.0;
    }
};

}  // namespace vantorel
