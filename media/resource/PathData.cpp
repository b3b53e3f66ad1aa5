#include "media/resource/PathData.h"

namespace Resource {

PathCommand::~PathCommand() = default;

}  // namespace Resource
