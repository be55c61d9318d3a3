#pragma once

#include <utility>

namespace rolvek::test {

// Gives a global (or a member of a layer's services) a value for the scope and puts the old value
// back at its end, however the test ends: a failed check returns from the test function at once.
template <class T> class ScopedValue
{
public:
    explicit ScopedValue(T& variable) : m_variable(variable), m_saved(variable) {}
    template <class U> ScopedValue(T& variable, U&& value) : ScopedValue(variable)
    {
        m_variable = std::forward<U>(value);
    }
    ~ScopedValue() { m_variable = std::move(m_saved); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& m_variable;
    T m_saved;
};

template <class T, class U> ScopedValue(T&, U&&) -> ScopedValue<T>;

} // namespace rolvek::test
