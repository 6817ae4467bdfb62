// The local clock reading of a finished game.
#include "history/GameRecord.h"

#include <chrono>
#include <ctime>

namespace vantorel {

PlayedAt PlayedAt::now()
{
    using namespace std::chrono;
    const auto utc = system_clock::now();
    PlayedAt at;
    at.utcMs = duration_cast<milliseconds>(utc.time_since_epoch()).count();
    const std::time_t seconds = system_clock::to_time_t(utc);
    std::tm local{};
    if (::localtime_r(&seconds, &local)) at.utcOffsetMinutes = static_cast<int32_t>(local.tm_gmtoff / 60);
    return at;
}

} // namespace vantorel
