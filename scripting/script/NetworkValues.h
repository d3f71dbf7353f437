// NetworkValues: the values the engine hands to scripts in a network game: a player, a view's ID, the record of
// an incoming state exchange, and the bit stream a view's script packs its state through.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {

// A peer's player ID; the engine passes one as a 32-bit int.
struct NetworkPlayer {
    int32_t index = 0;
};

// The engine's three words: level prefix, ID number, type (1 scene, 0 allocated).
struct NetworkViewID {
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
};

// Time stamp in seconds, sender, view ID: the engine writes it as one block of this layout.
struct NetworkMessageInfo {
    double m_TimeStamp = 0.0;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;
};

// Made by the engine for one state exchange: m_Ptr is the engine's state packer while the exchange runs and null
// afterwards, so a kept stream reaches nothing.
struct BitStream : ravlex::Object {
    void* m_Ptr = nullptr;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::NetworkPlayer)
RAVLEX_DECLARE_CLASS(TavixEngine::NetworkViewID)
RAVLEX_DECLARE_CLASS(TavixEngine::NetworkMessageInfo)
RAVLEX_DECLARE_CLASS(TavixEngine::BitStream)
