// OffsetPtr: a pointer stored as the distance from its own address to its target, so a blob moved as a whole
// keeps its inner links.
#pragma once

#include <cstdint>

namespace kinemar
{
template <class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;
    // A copy points at the same target from its own address.
    OffsetPtr(const OffsetPtr& other) { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }

    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0
                                     : static_cast<int64_t>(reinterpret_cast<uintptr_t>(target) -
                                                            reinterpret_cast<uintptr_t>(this));
        m_Target = target;
    }
    // Refreshes the cached address from the distance, which is what survives a move.
    T* Get() const
    {
        m_Target = m_Offset == 0 ? nullptr
                                 : reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(this) +
                                                        static_cast<uintptr_t>(m_Offset));
        return m_Target;
    }
    bool IsNull() const { return m_Offset == 0; }
    int64_t GetOffset() const { return m_Offset; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](uint32_t index) const { return Get()[index]; }

private:
    int64_t m_Offset = 0;  // bytes from this to the target; 0 is none
    mutable T* m_Target = nullptr;
};
} // namespace kinemar
