// A program with a script class that keeps references in an unregistered std::vector: the runtime must refuse
// to start and name the class and its uncovered bytes.
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Runtime.h"

#include <cstdio>
#include <vector>

namespace bad_layout {
struct Squad : ravlex::Object {
    int32_t m_Size = 0;
    std::vector<ravlex::Object*> members; // its buffer is never scanned
    float m_Morale = 0;
};
} // namespace bad_layout

RAVLEX_DECLARE_CLASS(bad_layout::Squad)
RAVLEX_DEFINE_CLASS(bad_layout::Squad, "Assembly-CSharp.dll", "Game", "Squad")
{
    RAVLEX_FIELDS(m_Size, m_Morale);
}

int main()
{
    if (ravlex::StartRuntime("bad layout") == nullptr) {
        std::printf("runtime refused to start\n");
        return 1;
    }
    std::printf("runtime started\n");
    return 0;
}
