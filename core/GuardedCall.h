#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "core/Exception.h"

namespace Platform::Os {
struct Fault;
}

namespace System {

// Fills the info of a fault: code, address, and the file name of the module
// holding the address ("unknown" when none does, at most 255 characters).
void recordStructuredException(const Platform::Os::Fault& fault, StructuredExceptionInfo& info);

// Runs `function(context)` under the guard; a processor fault (segmentation,
// bus error, arithmetic error, illegal instruction) raises the structured
// exception of `call` and `place` (with "[Plugin]" when `plugin` is given).
// Standard exceptions of the function pass through unchanged.
void runGuardedCall(void (*function)(void*), void* context, const char* call, const char* place,
                    const wchar_t* plugin);

// Runs the callable inside the structured-exception guard and returns its result.
// A fault abandons the callable's frames without unwinding them, so it should
// hold no resources of its own across the guarded foreign code.
template <class Callable>
auto guardedCall(Callable&& callable, const char* call, const char* place, const wchar_t* plugin = nullptr)
    -> std::invoke_result_t<Callable&>
{
    using Result = std::invoke_result_t<Callable&>;
    if constexpr (std::is_void_v<Result>) {
        runGuardedCall([](void* p) { (*static_cast<std::remove_reference_t<Callable>*>(p))(); },
                       static_cast<void*>(&callable), call, place, plugin);
    } else {
        struct Context {
            std::remove_reference_t<Callable>* callable;
            std::optional<Result> result;
        } context{&callable, std::nullopt};
        runGuardedCall([](void* p) {
            auto* c = static_cast<Context*>(p);
            c->result.emplace((*c->callable)());
        }, &context, call, place, plugin);
        return std::move(*context.result);
    }
}

}  // namespace System
