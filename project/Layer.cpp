#include "project/Layer.h"

namespace Edit {

Layer::Layer(std::int32_t index) : index(index)
{
}

bool Layer::isChanged() const
{
    return !name.empty() || lock || hide || x != 0 || y != 0 || volume != 100.0f || balance != 0.0f;
}

}  // namespace Edit
