// An array left uninitialized, for buffers that are written before they are read: what
// std::make_unique_for_overwrite makes, which emscripten's libc++ does not have.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace base {

template <class Array>
requires std::is_unbounded_array_v<Array> std::unique_ptr<Array> MakeUninitialized(
    std::size_t count) {
    return std::unique_ptr<Array>(new std::remove_extent_t<Array>[count]);
}

}  // namespace base
