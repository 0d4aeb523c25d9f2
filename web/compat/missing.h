#pragma once
// What the web build's libraries (emscripten 3.1.6) lack and the engine uses; given to every
// file of the web build.

#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <type_traits>

// Its compiler has the builtin that the standard function is made of.
namespace std {
// This formatter would run the requires-clause into the declaration's line.
// clang-format off
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
           is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
// clang-format on
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
#include <algorithm>
#include <iterator>

// Nor the range algorithms that the engine uses; these take a range as the standard ones do.
namespace std::ranges {
inline constexpr auto all_of = [](auto&& range, auto predicate) {
  return std::all_of(std::begin(range), std::end(range), predicate);
};
}  // namespace std::ranges
#endif

#if defined(__EMSCRIPTEN__) && defined(__cplusplus)
#include <cerrno>
#include <cstdio>

// Its C library has no rename that refuses to replace: the data-file code then checks first.
#define RENAME_NOREPLACE 1
inline int renameat2(int, const char*, int, const char*, unsigned) {
  errno = ENOSYS;
  return -1;
}
#endif
