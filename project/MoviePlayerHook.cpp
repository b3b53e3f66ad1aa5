#include "project/MoviePlayerHook.h"

#include <utility>

namespace Edit {

namespace {

MoviePlayerHook::Stop& registeredStop()
{
    static MoviePlayerHook::Stop stop;
    return stop;
}

}  // namespace

void MoviePlayerHook::setStop(Stop stop)
{
    registeredStop() = std::move(stop);
}

void MoviePlayerHook::stop(std::int32_t flag)
{
    // A copy, so that a player unregistering itself while it stops stays valid.
    const Stop stop = registeredStop();
    if (stop) {
        stop(flag);
    }
}

}  // namespace Edit
