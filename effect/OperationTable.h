#pragma once

#include <span>
#include <string>
#include <vector>

namespace Effect {

// What one effect class states about its processing, the way a plug-in table
// states what it fills: the operations its kind lists for it, each marked with
// whether the class gives it a body yet. The base classes raise "not built."
// for the rest, so a class overrides only what it really implements.
class OperationTable {
public:
    struct Row {
        const char* operation;
        bool provided;
    };

    // owner: the qualified class name the error names; base: the table of the
    // class it derives from, consulted for the operations not stated here.
    constexpr OperationTable(const char* owner, std::span<const Row> rows, const OperationTable* base = nullptr)
        : owner(owner), rows(rows), base(base)
    {
    }

    // Raises "not built." naming the stating class when the operation is declared without a body.
    void require(const char* operation) const;
    // For a routine of the class itself, which no base can stand in for.
    [[noreturn]] void raise(const char* operation) const;
    // The operations declared without a body, each as "Effect::<class>::<operation>",
    // a class's own rows ahead of its bases'.
    std::vector<std::string> pending() const;
    // Raises when a row names no operation or an operation twice; read once at registration.
    void check() const;

    const char* const owner;
    const std::span<const Row> rows;
    const OperationTable* const base;

private:
    // The table whose row states the operation, or null.
    const OperationTable* findOwner(const char* operation, const Row*& row) const;
};

}  // namespace Effect
