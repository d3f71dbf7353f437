// RuntimeClasses: the content check's questions about script classes, answered by the script runtime's registry of
// the classes the program carries (it links the game's script libraries whole, as tavix-player does).
#pragma once

#include "tests/names/check/ContentCheck.h"

namespace ravlex {
struct Class;
}

namespace content_check {

// The registered script class of the full name ("TavixGame.FightController"), not generic and not an array; null
// when the runtime has none.
const ravlex::Class* FindScriptClass(const std::string& fullName);

class RuntimeClasses : public ClassQuery {
public:
    // Starts the runtime, which registers every class linked in; false in Started() when it refused to start.
    RuntimeClasses();
    bool Started() const { return m_Started; }

    bool HasClass(const std::string& fullName) const override;
    std::vector<std::string> CallableMethods(const std::string& fullName) const override;
    std::vector<std::string> DeclaredCallableMethods(const std::string& fullName) const override;

private:
    bool m_Started = false;
};

} // namespace content_check
