#include "core/Logger.h"

namespace System {

Logger::Logger() = default;
Logger::~Logger() = default;

}  // namespace System
