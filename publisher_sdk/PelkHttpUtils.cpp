// PelkHttpUtils: the standard completion of a service request.
#include "publisher_sdk/PelkHttpUtils.h"

#include "publisher_sdk/PelkHookSlot.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"

#include <string>
#include <utility>

namespace pelk::PelkHttpUtils
{
namespace
{
PelkHookSlot<SessionEndedHandler> s_SessionEnded(kSessionEndedHookName);
}

PelkHttpCompletion errorHandlerBlock(SuccessHandler success, FailureHandler failure)
{
    return [success = std::move(success), failure = std::move(failure)](const PelkHttpResultRef& result) {
        if (!result->succeeded())
        {
            if (failure)
                failure(result);
            return;
        }
        const std::optional<PelkUtils::Json> json = result->bodyAsJson();
        if (!json)
        {
            PELK_DEBUG("%s", kAnswerNotJsonLog);
            if (failure)
                failure(result);
            return;
        }
        if (PelkUtils::boolValue(&*json, kAnswerSuccessKey, true))
        {
            if (success)
                success(result, *json);
            return;
        }
        const PelkUtils::Json error = PelkUtils::stringValue(&*json, kAnswerErrorKey, PelkUtils::Json(""));
        if (error.get<std::string>() == kSessionEndedError)
        {
            if (const SessionEndedHandler invalidate = s_SessionEnded.Get())
                invalidate();
            return;
        }
        if (failure)
            failure(result);
    };
}

PelkHttpCompletion errorHandlerBlock(SuccessHandler success)
{
    return errorHandlerBlock(std::move(success), FailureHandler());
}

void setSessionEndedHandler(SessionEndedHandler handler)
{
    s_SessionEnded.Set(handler);
}
}
