// KitFrames: the byte forms the peers exchange besides the caller's messages: handshake frames and remote calls.
#include "kits/net/KitFrames.h"

#include "kits/net/MessageIdentifiers.h"
#include "kits/net/RakPeerInterface.h"

#include <algorithm>

namespace tavix::net {

namespace {

// Turns handshake frames, unconnected pings and remote calls into bytes and back, with longer
// numbers written high byte first by the two helpers that all three forms share. The encoders
// return a new byte vector or fill the caller's. The decoders return true only when the length
// fits the form exactly, so trailing bytes fail as well as missing ones. A decoded call keeps a
// pointer into the input instead of a copy of its arguments, so the input must outlive it.
void PutBigEndian(std::vector<uint8_t>& bytes, uint64_t value, int byteCount) {
    for (int i = byteCount - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t GetBigEndian(const uint8_t* data, int byteCount) {
    uint64_t value = 0;
    for (int i = 0; i < byteCount; ++i) value = (value << 8) | data[i];
    return value;
}

}  // namespace

std::vector<uint8_t> EncodeControlFrame(const ControlFrame& frame) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(frame.kind)};
    switch (frame.kind) {
        case ControlKind::Hello: {
            PutBigEndian(bytes, frame.guid, 8);
            // The length has one byte on the wire, so a longer password is cut to the limit here
            // and its tail is lost without an error.
            const size_t length = frame.password.size() > kMaximumPasswordLength ? kMaximumPasswordLength
                                                                                 : frame.password.size();
            bytes.push_back(static_cast<uint8_t>(length));
            bytes.insert(bytes.end(), frame.password.begin(), frame.password.begin() + static_cast<long>(length));
            break;
        }
        case ControlKind::Accept: PutBigEndian(bytes, frame.guid, 8); break;
        case ControlKind::Reject: bytes.push_back(frame.rejectReason); break;
    }
    return bytes;
}

bool DecodeControlFrame(const uint8_t* data, size_t length, ControlFrame& outFrame) {
    if (length < 1) return false;
    // Clears what an earlier frame left behind; after a failure further down the caller finds
    // defaults, not its old values.
    outFrame = ControlFrame{};
    switch (data[0]) {
        case static_cast<uint8_t>(ControlKind::Hello): {
            // Kind, GUID and length byte make 10 bytes, and this test has to come before data[9]
            // is read. With the password "abc" the frame must be 13 bytes long.
            if (length < 10) return false;
            const size_t passwordLength = data[9];
            if (length != 10 + passwordLength) return false;
            outFrame.kind = ControlKind::Hello;
            outFrame.guid = GetBigEndian(data + 1, 8);
            outFrame.password.assign(reinterpret_cast<const char*>(data + 10), passwordLength);
            return true;
        }
        case static_cast<uint8_t>(ControlKind::Accept):
            if (length != 9) return false;
            outFrame.kind = ControlKind::Accept;
            outFrame.guid = GetBigEndian(data + 1, 8);
            return true;
        case static_cast<uint8_t>(ControlKind::Reject):
            if (length != 2) return false;
            // The peer hands this byte to its caller as a message identifier, so no other value
            // may pass.
            if (data[1] != ID_NO_FREE_INCOMING_CONNECTIONS && data[1] != ID_CONNECTION_BANNED &&
                data[1] != ID_INVALID_PASSWORD)
                return false;
            outFrame.kind = ControlKind::Reject;
            outFrame.rejectReason = data[1];
            return true;
        default: return false;
    }
}

namespace {
constexpr uint8_t kUnconnectedMagic[5] = {0x7F, 0xFF, 'T', 'v', 'x'};
}  // namespace

std::vector<uint8_t> EncodeUnconnectedFrame(const UnconnectedFrame& frame) {
    std::vector<uint8_t> bytes(kUnconnectedMagic, kUnconnectedMagic + sizeof kUnconnectedMagic);
    bytes.push_back(frame.kind);
    bytes.push_back(frame.onlyIfAccepting ? 1 : 0);
    PutBigEndian(bytes, frame.time, 8);
    return bytes;
}

bool IsUnconnectedFrame(const uint8_t* data, size_t length) {
    return length >= sizeof kUnconnectedMagic && std::equal(kUnconnectedMagic, kUnconnectedMagic + 5, data);
}

bool DecodeUnconnectedFrame(const uint8_t* data, size_t length, UnconnectedFrame& outFrame) {
    if (length != kUnconnectedFrameBytes || !IsUnconnectedFrame(data, length)) return false;
    // Bytes 0 to 4 are the magic, 5 the kind, 6 the flag and 7 to 14 the time. Nothing is written
    // to outFrame until all tests have passed.
    if ((data[5] != ID_PING && data[5] != ID_PONG) || data[6] > 1) return false;
    outFrame.kind = data[5];
    outFrame.onlyIfAccepting = data[6] == 1;
    outFrame.time = GetBigEndian(data + 7, 8);
    return true;
}

bool EncodeRPCMessage(const std::string& name, const uint8_t* arguments, uint32_t bitCount,
                      const RakNetTime* timestamp, std::vector<uint8_t>& outBytes) {
    // outBytes is cleared only after this test, so a refused name leaves the old contents.
    if (name.empty() || name.size() > kMaximumRPCNameLength) return false;
    outBytes.clear();
    if (timestamp != nullptr) {
        outBytes.push_back(ID_TIMESTAMP);
        PutBigEndian(outBytes, *timestamp, 8);
    }
    outBytes.push_back(ID_RPC);
    outBytes.push_back(static_cast<uint8_t>(name.size()));
    outBytes.insert(outBytes.end(), name.begin(), name.end());
    PutBigEndian(outBytes, bitCount, 4);
    // Rounds up to whole bytes: 9 bits take (9 + 7) / 8 = 2 bytes. 0 bits take none, and then
    // arguments may be null.
    const size_t argumentBytes = (static_cast<size_t>(bitCount) + 7) / 8;
    if (argumentBytes > 0) outBytes.insert(outBytes.end(), arguments, arguments + argumentBytes);
    return true;
}

bool DecodeRPCMessage(const uint8_t* data, size_t length, RPCMessage& outMessage) {
    outMessage = RPCMessage{};
    size_t at = 0;
    if (length >= 1 && data[0] == ID_TIMESTAMP) {
        if (length < 9) return false;
        outMessage.hasTimestamp = true;
        outMessage.timestamp = GetBigEndian(data + 1, 8);
        at = 9;
    }
    // at is 0 or 9 here and never above length, so the unsigned subtraction cannot wrap.
    if (length - at < 2 || data[at] != ID_RPC) return false;
    const size_t nameLength = data[at + 1];
    at += 2;
    if (nameLength == 0 || length - at < nameLength + 4) return false;
    outMessage.name.assign(reinterpret_cast<const char*>(data + at), nameLength);
    at += nameLength;
    // Held in 64 bits so that adding 7 to a count near the 32-bit limit does not wrap to a small
    // byte count.
    const uint64_t bitCount = GetBigEndian(data + at, 4);
    at += 4;
    if ((bitCount + 7) / 8 != length - at) return false;
    outMessage.bitCount = static_cast<uint32_t>(bitCount);
    outMessage.arguments = data + at;
    return true;
}

}  // namespace tavix::net
