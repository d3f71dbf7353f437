// ClassTableFixture: the register callbacks of every class of the class-ID table, instantiated once.
#include "object/tests/ClassTableFixture.h"

#include <utility>

namespace
{
template <size_t... I>
constexpr std::array<ClassCallback, sizeof...(I)> MakeTableTestRegisterCallbacks(std::index_sequence<I...>)
{
    return {&RegisterTableTestClass<static_cast<int32_t>(I)>...};
}
} // namespace

constinit const std::array<ClassCallback, kClassIDBound> kTableTestRegisterCallbacks =
    MakeTableTestRegisterCallbacks(std::make_index_sequence<kClassIDBound>{});
