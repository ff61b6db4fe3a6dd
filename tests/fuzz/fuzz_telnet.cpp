// The telnet reader on any bytes from the network, cut into reads at any
// places: the caller's data and the door's answers are the same however
// the reads fall, the window size stays within what NAWS can say, and a
// board's connection (no negotiation) is never answered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../../platform/door/telnet.h"

namespace {

void feed(TelnetReader& reader, const uint8_t* data, size_t size, size_t piece, std::string& out,
          std::string& replies) {
    for (size_t at = 0; at < size; at += piece) {
        size_t length = size - at < piece ? size - at : piece;
        telnet_read(reader, data + at, int(length), out, &replies);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t piece = 1 + data[0] % 7;
    bool negotiating = data[0] & 0x80;
    ++data;
    --size;
    TelnetReader whole, split;
    std::string requests;
    if (negotiating) {
        telnet_negotiate(whole, requests);
        telnet_negotiate(split, requests);
    }
    std::string whole_data, whole_replies, split_data, split_replies;
    feed(whole, data, size, size == 0 ? 1 : size, whole_data, whole_replies);
    feed(split, data, size, piece, split_data, split_replies);
    if (whole_data != split_data || whole_replies != split_replies) std::abort();
    if (whole.window_rows != split.window_rows || whole.window_columns != split.window_columns) std::abort();
    if (whole.window_rows < 0 || whole.window_rows > 65535) std::abort();
    if (!negotiating && !whole_replies.empty()) std::abort();
    if (whole_data.size() > size) std::abort();
    return 0;
}
