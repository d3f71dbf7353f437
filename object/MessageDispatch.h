// MessageDispatch: registration of per-class message handlers and delivery of messages to objects.
#pragma once

#include <cstdint>

#include "object/MessageHandler.h"

class Object;

// Allocates the table and the empty registration list and indexes the messages; once at engine start.
void CreateMessageHandlerTable();
// Frees the table and the registration list at shutdown.
void DestroyMessageHandlerTable();

void RegisterMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int32_t argumentClassID);
// A handler that only sets state of its receiver or of engine tables it owns: it runs no script, sends no message,
// and creates, loads and destroys nothing. A dispatch that reaches quiet handlers only calls them without looking
// anything up again between them.
void RegisterQuietMessageHandler(int32_t classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                                 int32_t argumentClassID);
// Used by the script component class: messages without a specific handler go to the forwarder.
void RegisterMessageForwarder(int32_t classID, MessageHandlerFunction forwarder, MessageWillHandleQuery query);
// After every class registered: inherits handlers down the class tree and sets the (class, message) bits.
void BuildMessageHandlerTable();

MessageHandler& GetMessageHandlerTable();

// Calls the object's class handler when its class handles the message; otherwise nothing.
void DispatchMessageToObject(Object* object, const MessageIdentifier& message, MessageData& data);
