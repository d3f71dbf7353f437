// AnimationBindings: the internal calls of the legacy animation classes (TavixEngine.AnimationEvent,
// AnimationClip, Animation, AnimationState, AnimationInfo and Animator.StringToHash), shared by the script-side
// wrappers and the animation module's registrar. Play modes and message options travel as int32.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include <cstdint>

#define TAVIX_ANIMATION_CALLS(X)                                                                                   \
    X(AnimationEvent_Create, "TavixEngine.AnimationEvent::Create()", void(ravlex::Object*))                        \
    X(AnimationEvent_Destroy, "TavixEngine.AnimationEvent::Destroy()", void(ravlex::Object*))                      \
    X(AnimationEvent_get_data, "TavixEngine.AnimationEvent::get_data()", ravlex::String*(ravlex::Object*))         \
    X(AnimationEvent_set_data, "TavixEngine.AnimationEvent::set_data(System.String)",                              \
      void(ravlex::Object*, ravlex::String*))                                                                      \
    X(AnimationEvent_get_stringParameter, "TavixEngine.AnimationEvent::get_stringParameter()",                     \
      ravlex::String*(ravlex::Object*))                                                                            \
    X(AnimationEvent_set_stringParameter, "TavixEngine.AnimationEvent::set_stringParameter(System.String)",        \
      void(ravlex::Object*, ravlex::String*))                                                                      \
    X(AnimationEvent_get_floatParameter, "TavixEngine.AnimationEvent::get_floatParameter()",                       \
      float(ravlex::Object*))                                                                                      \
    X(AnimationEvent_set_floatParameter, "TavixEngine.AnimationEvent::set_floatParameter(System.Single)",          \
      void(ravlex::Object*, float))                                                                                \
    X(AnimationEvent_get_intParameter, "TavixEngine.AnimationEvent::get_intParameter()", int32_t(ravlex::Object*)) \
    X(AnimationEvent_set_intParameter, "TavixEngine.AnimationEvent::set_intParameter(System.Int32)",               \
      void(ravlex::Object*, int32_t))                                                                              \
    X(AnimationEvent_get_objectReferenceParameter, "TavixEngine.AnimationEvent::get_objectReferenceParameter()",   \
      ravlex::Object*(ravlex::Object*))                                                                            \
    X(AnimationEvent_set_objectReferenceParameter,                                                                 \
      "TavixEngine.AnimationEvent::set_objectReferenceParameter(TavixEngine.Object)",                              \
      void(ravlex::Object*, ravlex::Object*))                                                                      \
    X(AnimationEvent_get_functionName, "TavixEngine.AnimationEvent::get_functionName()",                           \
      ravlex::String*(ravlex::Object*))                                                                            \
    X(AnimationEvent_set_functionName, "TavixEngine.AnimationEvent::set_functionName(System.String)",              \
      void(ravlex::Object*, ravlex::String*))                                                                      \
    X(AnimationEvent_get_time, "TavixEngine.AnimationEvent::get_time()", float(ravlex::Object*))                   \
    X(AnimationEvent_set_time, "TavixEngine.AnimationEvent::set_time(System.Single)", void(ravlex::Object*, float)) \
    X(AnimationEvent_get_messageOptions, "TavixEngine.AnimationEvent::get_messageOptions()",                       \
      int32_t(ravlex::Object*))                                                                                    \
    X(AnimationEvent_set_messageOptions,                                                                           \
      "TavixEngine.AnimationEvent::set_messageOptions(TavixEngine.SendMessageOptions)",                            \
      void(ravlex::Object*, int32_t))                                                                              \
    X(AnimationEvent_get_animationState, "TavixEngine.AnimationEvent::get_animationState()",                       \
      ravlex::Object*(ravlex::Object*))                                                                            \
    X(AnimationClip_get_length, "TavixEngine.AnimationClip::get_length()", float(ravlex::Object*))                 \
    X(Animation_INTERNAL_CALL_Stop, "TavixEngine.Animation::INTERNAL_CALL_Stop(TavixEngine.Animation)",            \
      void(ravlex::Object*))                                                                                       \
    X(Animation_Internal_RewindByName, "TavixEngine.Animation::Internal_RewindByName(System.String)",              \
      void(ravlex::Object*, ravlex::String*))                                                                      \
    X(Animation_get_isPlaying, "TavixEngine.Animation::get_isPlaying()", bool(ravlex::Object*))                    \
    X(Animation_IsPlaying, "TavixEngine.Animation::IsPlaying(System.String)", bool(ravlex::Object*, ravlex::String*)) \
    X(Animation_Play, "TavixEngine.Animation::Play(System.String,TavixEngine.PlayMode)",                           \
      bool(ravlex::Object*, ravlex::String*, int32_t))                                                             \
    X(Animation_Blend, "TavixEngine.Animation::Blend(System.String,System.Single,System.Single)",                   \
      void(ravlex::Object*, ravlex::String*, float, float))                                                        \
    X(Animation_PlayDefaultAnimation, "TavixEngine.Animation::PlayDefaultAnimation(TavixEngine.PlayMode)",         \
      bool(ravlex::Object*, int32_t))                                                                              \
    X(Animation_GetState, "TavixEngine.Animation::GetState(System.String)",                                        \
      ravlex::Object*(ravlex::Object*, ravlex::String*))                                                           \
    X(Animation_GetStateAtIndex, "TavixEngine.Animation::GetStateAtIndex(System.Int32)",                           \
      ravlex::Object*(ravlex::Object*, int32_t))                                                                   \
    X(Animation_GetStateCount, "TavixEngine.Animation::GetStateCount()", int32_t(ravlex::Object*))                 \
    X(AnimationState_get_enabled, "TavixEngine.AnimationState::get_enabled()", bool(ravlex::Object*))              \
    X(AnimationState_get_time, "TavixEngine.AnimationState::get_time()", float(ravlex::Object*))                   \
    X(AnimationState_set_time, "TavixEngine.AnimationState::set_time(System.Single)", void(ravlex::Object*, float)) \
    X(AnimationState_get_normalizedTime, "TavixEngine.AnimationState::get_normalizedTime()", float(ravlex::Object*)) \
    X(AnimationState_set_normalizedTime, "TavixEngine.AnimationState::set_normalizedTime(System.Single)",          \
      void(ravlex::Object*, float))                                                                                \
    X(AnimationState_get_speed, "TavixEngine.AnimationState::get_speed()", float(ravlex::Object*))                 \
    X(AnimationState_set_speed, "TavixEngine.AnimationState::set_speed(System.Single)",                            \
      void(ravlex::Object*, float))                                                                                \
    X(AnimationState_get_normalizedSpeed, "TavixEngine.AnimationState::get_normalizedSpeed()",                     \
      float(ravlex::Object*))                                                                                      \
    X(AnimationState_set_normalizedSpeed, "TavixEngine.AnimationState::set_normalizedSpeed(System.Single)",        \
      void(ravlex::Object*, float))                                                                                \
    X(AnimationState_get_length, "TavixEngine.AnimationState::get_length()", float(ravlex::Object*))               \
    X(AnimationState_get_clip, "TavixEngine.AnimationState::get_clip()", ravlex::Object*(ravlex::Object*))         \
    X(AnimationState_get_name, "TavixEngine.AnimationState::get_name()", ravlex::String*(ravlex::Object*))         \
    X(AnimationInfo_ClipInstanceToScriptingObject,                                                                 \
      "TavixEngine.AnimationInfo::ClipInstanceToScriptingObject(System.Int32)", ravlex::Object*(int32_t))          \
    X(Animator_StringToHash, "TavixEngine.Animator::StringToHash(System.String)", int32_t(ravlex::String*))
