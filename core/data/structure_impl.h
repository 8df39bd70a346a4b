#pragma once

#include "text/vb_error.h"

namespace quelmar {

template <typename T>
T& Collection<T>::Item(long long position)
{
    if (position < 1 || static_cast<std::size_t>(position) > items_.size())
        throw VbError::SubscriptOutOfRange();
    return items_[static_cast<std::size_t>(position - 1)];
}

template <typename T>
const T& Collection<T>::Item(long long position) const
{
    if (position < 1 || static_cast<std::size_t>(position) > items_.size())
        throw VbError::SubscriptOutOfRange();
    return items_[static_cast<std::size_t>(position - 1)];
}

template <typename T>
void Collection<T>::Remove(long long position)
{
    if (position < 1 || static_cast<std::size_t>(position) > items_.size())
        throw VbError::SubscriptOutOfRange();
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position - 1));
}

} // namespace quelmar
