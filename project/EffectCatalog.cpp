/*
 * Keeps one global pointer to the catalog in use, without owning it, and clears it when that same
 * catalog is destroyed.
 */
#include "project/EffectCatalog.h"

namespace Edit {

namespace {

EffectCatalog* currentCatalog = nullptr;

}  // namespace

EffectCatalog::Define::~Define() = default;

EffectCatalog::~EffectCatalog()
{
    if (currentCatalog == this) {
        currentCatalog = nullptr;
    }
}

EffectCatalog* EffectCatalog::getInstance()
{
    return currentCatalog;
}

void EffectCatalog::setInstance(EffectCatalog* catalog)
{
    currentCatalog = catalog;
}

}  // namespace Edit
