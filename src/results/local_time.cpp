/*
 * Pairs the system clock, in hundredths of a second since the epoch, with the local UTC offset in
 * minutes.
 */
#include "results/local_time.h"

#include <time.h>

namespace results {

Timestamp localNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return Timestamp{std::int64_t{now.tv_sec} * 100 + now.tv_nsec / 10'000'000,
                   static_cast<int>(local.tm_gmtoff / 60)};
}

}  // namespace results
