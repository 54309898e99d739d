#pragma once
// LL_ASSERT(condition, message): an invariant of our own code. A broken one stops the program
// at once, naming the condition, the message and the place, rather than letting the state
// corrupt silently. Active in debug builds and in the sanitizer build (LL_ASSERTS); compiled
// out elsewhere, where the condition is not evaluated at all.
//
// Bad authored content and failures at run time are not invariants: they are reported
// (content errors through the loader, run-time failures through results and the log).

namespace engine::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace engine::detail

#if !defined(NDEBUG) || defined(LL_ASSERTS)
#define LL_ASSERTS_ACTIVE 1
#define LL_ASSERT(condition, message)                                                              \
    do {                                                                                           \
        if (!(condition)) ::engine::detail::AssertFailed(#condition, message, __FILE__, __LINE__); \
    } while (false)
#else
#define LL_ASSERTS_ACTIVE 0
// sizeof keeps the condition type-checked without evaluating it.
#define LL_ASSERT(condition, message) \
    do {                              \
        (void)sizeof(!(condition));   \
    } while (false)
#endif
