/*
 * Looks up the drawing service singleton at construction and keeps a borrowed pointer.
 */
#include "media/Direct2DInstance.h"

#include "core/Singleton.h"
#include "media/Direct2DService.h"

namespace Media {

Direct2DInstance::Direct2DInstance() : Direct2D(System::Singleton<Direct2DService>::getInstance()) {}

}  // namespace Media
