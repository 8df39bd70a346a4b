/*
 * Checks 1-based positions against the count for access and removal, throwing SubscriptOutOfRange
 * before any element is touched.
 */
#pragma once

#include "text/vb_error.h"

namespace quelmar {

template <typename T>
T& Collection<T>::Item(long long position)
{
    if (position < 1 || static_cast<std::size_t>(position) > Count())
        throw VbError::SubscriptOutOfRange();
    return data()[static_cast<std::size_t>(position - 1)];
}

template <typename T>
const T& Collection<T>::Item(long long position) const
{
    if (position < 1 || static_cast<std::size_t>(position) > Count())
        throw VbError::SubscriptOutOfRange();
    return data()[static_cast<std::size_t>(position - 1)];
}

template <typename T>
void Collection<T>::Remove(long long position)
{
    // An empty collection rejects every position, so n - 1 below cannot wrap.
    if (position < 1 || static_cast<std::size_t>(position) > Count())
        throw VbError::SubscriptOutOfRange();
    T* items = data();
    const std::size_t n = Count();
    // With five elements and position 2, indexes 2 to 4 move to 1 to 3, and the moved-from last
    // one is destroyed.
    for (std::size_t i = static_cast<std::size_t>(position); i < n; ++i)
        items[i - 1] = std::move(items[i]);
    std::destroy_at(items + n - 1);
    --block_->size;
}

} // namespace quelmar
