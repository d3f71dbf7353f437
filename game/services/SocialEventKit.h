// SocialEventKit: what the social managers share from the kit: the bootstrap that makes sure one manager object of
// a type exists under the kit's persistent object, the event raising that skips subscribers whose object was
// destroyed, and the handler made from a method of a subscriber's class by its name.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Delegate.h"
#include "kits/ravlex/String.h"

namespace game {

struct SocialEventKit {
    // When no object of the class exists, one named after the type is made with the component, under the kit's
    // persistent object and kept across scene loads; a failure is logged.
    static void EnsureManager(ravlex::Class* managerClass, const char* typeName);

    // Calls each subscriber in subscription order through call; one whose target is a destroyed engine object is
    // skipped with an error line naming its method.
    template <class D, class Call>
    static void RaiseSkippingDestroyed(D* subscribers, Call call)
    {
        const int32_t count = ravlex::DelegateInvocationCount(subscribers);
        for (int32_t i = 0; i < count; ++i)
        {
            auto* single = static_cast<D*>(ravlex::DelegateInvocationAt(subscribers, i));
            if (IsDestroyedTarget(single))
                continue;
            call(single);
        }
    }

    // Logs the skip and answers true for a subscriber of a destroyed object.
    static bool IsDestroyedTarget(ravlex::MulticastDelegate* single);
    // A delegate of the class for the instance method of that name on the target.
    static ravlex::MulticastDelegate* HandlerFor(ravlex::Class* delegateClass, ravlex::Object* target,
                                                 const char* methodName);
};

} // namespace game
