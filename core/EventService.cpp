#include "core/EventService.h"

namespace Event {

EventService::EventService() = default;
EventService::~EventService() = default;

}  // namespace Event
