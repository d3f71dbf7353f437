// WaitingOperation: the body of a declared operation whose behaviour is not built yet: it does nothing and answers
// its type's default. Each such body is one GAME_WAITING line, so scripts/waiting_operations.py can list what is
// still waiting, class by class, and the suite can hold that list against game/fight/tests/waiting_operations.txt.
#pragma once

namespace game {

// T() for every answer type, pointers and void included.
template <class T>
using WaitingAnswer = T;

} // namespace game

// Result type, class, operation and the parameter types in parentheses (unnamed: the body reads none of them).
#define GAME_WAITING(Result, Class, Operation, Parameters)                                                          \
    Result Class::Operation Parameters { return ::game::WaitingAnswer<Result>(); }
