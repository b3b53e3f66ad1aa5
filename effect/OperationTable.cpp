/*
 * Looks operations up by name through a chain of tables, from a class's own table along its base
 * links, and raises the not-built error for those declared without a body. The nearest table that
 * states an operation decides, so a derived row hides its base's row in lookup and listing alike.
 */
#include "effect/OperationTable.h"

#include "core/Exception.h"
#include "effect/NotBuilt.h"

#include <cstring>

namespace Effect {

// The row is written only on a match, so callers must test the returned table before they use it.
const OperationTable* OperationTable::findOwner(const char* operation, const Row*& row) const
{
    for (const OperationTable* table = this; table != nullptr; table = table->base) {
        for (const Row& candidate : table->rows) {
            if (std::strcmp(candidate.operation, operation) == 0) {
                row = &candidate;
                return table;
            }
        }
    }
    return nullptr;
}

// An operation that no table in the chain states passes without an error.
void OperationTable::require(const char* operation) const
{
    const Row* row = nullptr;
    const OperationTable* table = findOwner(operation, row);
    if (table != nullptr && !row->provided) {
        notBuilt((std::string(table->owner) + "::" + operation).c_str());
    }
}

void OperationTable::raise(const char* operation) const
{
    const Row* row = nullptr;
    const OperationTable* table = findOwner(operation, row);
    // Without a matching row the error names this table's own class.
    notBuilt((std::string(table != nullptr ? table->owner : owner) + "::" + operation).c_str());
}

std::vector<std::string> OperationTable::pending() const
{
    std::vector<std::string> result;
    std::vector<const char*> seen;
    for (const OperationTable* table = this; table != nullptr; table = table->base) {
        for (const Row& row : table->rows) {
            bool stated = false;
            for (const char* operation : seen) {
                stated = stated || std::strcmp(operation, row.operation) == 0;
            }
            // A derived class's row replaces its base's for the same operation.
            if (stated) {
                continue;
            }
            // Provided rows are recorded too, so a body in a derived class keeps the base's
            // unprovided row out of the result.
            seen.push_back(row.operation);
            if (!row.provided) {
                result.push_back(std::string(table->owner) + "::" + row.operation);
            }
        }
    }
    return result;
}

void OperationTable::check() const
{
    for (const OperationTable* table = this; table != nullptr; table = table->base) {
        for (std::size_t i = 0; i < table->rows.size(); ++i) {
            const char* operation = table->rows[i].operation;
            if (operation == nullptr || *operation == '\0') {
                throw System::makeException("Effect::OperationTable::check", "operation without a name.");
            }
            // Compares rows within one table; the same name in a base table is an override.
            for (std::size_t j = 0; j < i; ++j) {
                if (std::strcmp(table->rows[j].operation, operation) == 0) {
                    throw System::makeException("Effect::OperationTable::check", "operation stated twice.");
                }
            }
        }
    }
}

}  // namespace Effect
