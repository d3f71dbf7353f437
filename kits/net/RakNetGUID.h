// RakNetGUID: the 64-bit identity a peer picks at start-up and sends with its handshake; all ones when unassigned.
#pragma once

#include <cstdint>
#include <string>

namespace tavix::net {

struct RakNetGUID {
    uint64_t g = ~0ull;

    RakNetGUID() = default;
    explicit RakNetGUID(uint64_t value) : g(value) {}
    std::string ToString() const { return std::to_string(g); }
    bool operator==(const RakNetGUID& other) const { return g == other.g; }
    bool operator!=(const RakNetGUID& other) const { return g != other.g; }
    bool operator<(const RakNetGUID& other) const { return g < other.g; }
};

inline const RakNetGUID UNASSIGNED_RAKNET_GUID{};

}  // namespace tavix::net
