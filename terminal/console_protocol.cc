/*
 * Turns screens, sizes and greetings into length-prefixed byte messages and back, with no socket
 * code of its own. Outgoing data is built as a payload, and EncodeMessage puts the type and length
 * in front; EncodeSize and EncodeAttach return bare payloads for the caller to wrap. Incoming
 * bytes pass through MessageReader, whose whole messages go to the decoder for their type.
 * EncodeChanges and ApplyScreenMessage are two halves of one format: a screen header, then runs of
 * start, count and cells, so a change to either needs the same change in the other.
 */
#include "terminal/console_protocol.h"

#include <algorithm>

namespace qorvetta {

namespace {

constexpr size_t kCellCount = ScreenImage::kRows * ScreenImage::kColumns;
// Cursor row, column, visibility and the 64-bit bell count.
constexpr size_t kScreenHeaderSize = 11;
// A run's start and count, 16 bits each. A cell takes 2 bytes, so bridging a gap of two unchanged
// cells costs 4 bytes, as much as a new header, and a gap of three costs 6.
constexpr size_t kRunHeaderSize = 4;
// Unchanged cells between two changed ones cost less inside one run than a
// new run's header.
constexpr size_t kMaxGapInRun = kRunHeaderSize / 2;

// `v` as `bytes` bytes, least significant first.
void PutLE(std::string& out, uint64_t v, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
}

void PutU16(std::string& out, size_t v) { PutLE(out, v, 2); }

uint64_t GetLE(std::string_view in, size_t at, size_t bytes) {
  uint64_t v = 0;
  for (size_t i = 0; i < bytes; ++i) {
    // The cast through uint8_t keeps a byte of 0x80 or more from being sign-extended where char is
    // signed, which would set all the higher bits of the result. The bytes CF 07 give 0x07CF, or
    // 1999.
    v |= static_cast<uint64_t>(static_cast<uint8_t>(in[at + i])) << (8 * i);
  }
  return v;
}

void PutScreenHeader(std::string& out, const ScreenImage& image) {
  out.push_back(static_cast<char>(image.cursor_row));
  out.push_back(static_cast<char>(image.cursor_column));
  out.push_back(image.cursor_visible ? 1 : 0);
  PutLE(out, image.bells, 8);
}

// Reads the header into `image`; false when it is out of range.
bool GetScreenHeader(std::string_view in, ScreenImage& image) {
  if (in.size() < kScreenHeaderSize) return false;
  // Rows and columns count from 1, so 0 is refused as well as values past the edge. Nothing is
  // stored in the image until both have passed.
  const auto row = static_cast<uint8_t>(in[0]);
  const auto column = static_cast<uint8_t>(in[1]);
  if (row < 1 || row > ScreenImage::kRows || column < 1 ||
      column > ScreenImage::kColumns) {
    return false;
  }
  image.cursor_row = row;
  image.cursor_column = column;
  image.cursor_visible = in[2] != 0;
  image.bells = GetLE(in, 3, 8);
  return true;
}

void PutCells(std::string& out, const ScreenImage& image, size_t from,
              size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    out.push_back(static_cast<char>(image.cells[i].ch));
    out.push_back(static_cast<char>(image.cells[i].attr));
  }
}

Cell GetCell(std::string_view in, size_t at) {
  return Cell{static_cast<uint8_t>(in[at]), static_cast<uint8_t>(in[at + 1])};
}

}  // namespace

std::string EncodeMessage(MessageType type, std::string_view payload) {
  std::string out;
  out.reserve(kMessageHeaderSize + payload.size());
  out.push_back(static_cast<char>(type));
  PutLE(out, static_cast<uint32_t>(payload.size()), 4);
  out.append(payload);
  return out;
}

std::optional<Message> MessageReader::Next() {
  if (failed_) return std::nullopt;
  const std::string_view rest = std::string_view(buffer_).substr(pos_);
  if (rest.size() < kMessageHeaderSize) return std::nullopt;
  // The length is judged as soon as the five header bytes are in, before any payload is waited
  // for. The limit also keeps the sums below small.
  const auto length = static_cast<uint32_t>(GetLE(rest, 1, 4));
  if (length > kMaxMessagePayload) {
    // After a bad length there is no way to tell where the next message starts, so the failure is
    // permanent and the buffered bytes are dropped.
    failed_ = true;
    buffer_.clear();
    pos_ = 0;
    return std::nullopt;
  }
  if (rest.size() < kMessageHeaderSize + length) return std::nullopt;
  Message message{static_cast<MessageType>(rest[0]),
                  std::string(rest.substr(kMessageHeaderSize, length))};
  // The payload has been copied into the message by now; `rest` points into the buffer and must
  // not be used once the buffer is cleared or erased.
  pos_ += kMessageHeaderSize + length;
  if (pos_ == buffer_.size()) {
    buffer_.clear();
    pos_ = 0;
  } else if (pos_ > 4096) {
    // Consumed bytes are removed only after more than 4096 have gathered, so that a run of small
    // messages does not shift the buffer each time.
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  return message;
}

std::string EncodeScreen(const ScreenImage& image) {
  std::string payload;
  payload.reserve(kScreenHeaderSize + 2 * kCellCount);
  PutScreenHeader(payload, image);
  PutCells(payload, image, 0, kCellCount);
  return EncodeMessage(MessageType::kScreen, payload);
}

std::string EncodeChanges(const ScreenImage& before, const ScreenImage& after) {
  if (before == after) return "";
  std::string payload;
  PutScreenHeader(payload, after);
  // When no cell differs the loop adds no run, and the payload is just the 11 header bytes with
  // the new cursor and bell count.
  size_t i = 0;
  while (i < kCellCount) {
    if (before.cells[i] == after.cells[i]) {
      ++i;
      continue;
    }
    // A run from i to the last changed cell before a gap too wide to bridge.
    size_t end = i + 1;  // one past the last changed cell
    size_t j = end;
    // Looks ahead while the gap since the last changed cell is at most two. With changes at 100
    // and 103, j reaches 103 with a gap of 2 and the run becomes 100 to 103; a change at 104
    // instead would start a run of its own.
    while (j < kCellCount && j - end <= kMaxGapInRun) {
      if (before.cells[j] != after.cells[j]) end = j + 1;
      ++j;
    }
    PutU16(payload, i);
    PutU16(payload, end - i);
    PutCells(payload, after, i, end - i);
    i = end;
  }
  return EncodeMessage(MessageType::kChanges, payload);
}

bool ApplyScreenMessage(const Message& message, ScreenImage& image) {
  // All work is done on a copy, so a message that fails halfway leaves the caller's image as it
  // was. For kChanges the copy also supplies the cells that no run mentions.
  ScreenImage next = image;
  const std::string_view p = message.payload;
  if (!GetScreenHeader(p, next)) return false;
  if (message.type == MessageType::kScreen) {
    if (p.size() != kScreenHeaderSize + 2 * kCellCount) return false;
    for (size_t i = 0; i < kCellCount; ++i) {
      next.cells[i] = GetCell(p, kScreenHeaderSize + 2 * i);
    }
  } else if (message.type == MessageType::kChanges) {
    size_t at = kScreenHeaderSize;
    while (at < p.size()) {
      if (p.size() - at < kRunHeaderSize) return false;
      const size_t start = GetLE(p, at, 2);
      const size_t count = GetLE(p, at + 2, 2);
      at += kRunHeaderSize;
      // Both numbers are at most 65535, so the sum cannot wrap. The second test makes sure the
      // cells are really there before GetCell indexes them.
      if (start + count > kCellCount || p.size() - at < 2 * count) {
        return false;
      }
      for (size_t k = 0; k < count; ++k) {
        next.cells[start + k] = GetCell(p, at + 2 * k);
      }
      at += 2 * count;
    }
  } else {
    return false;
  }
  image = next;
  return true;
}

std::string EncodeSize(uint16_t rows, uint16_t columns) {
  std::string out;
  PutU16(out, rows);
  PutU16(out, columns);
  return out;
}

std::optional<std::pair<uint16_t, uint16_t>> DecodeSize(
    std::string_view payload) {
  if (payload.size() != 4) return std::nullopt;
  // Returns by value: std::clamp gives a reference that may point to one of its temporary
  // arguments.
  const auto side = [&](size_t at) {
    return std::clamp<uint16_t>(static_cast<uint16_t>(GetLE(payload, at, 2)),
                                1, kMaxTerminalSide);
  };
  return std::make_pair(side(0), side(2));
}

std::string EncodeAttach(const AttachRequest& request) {
  return EncodeSize(request.rows, request.columns) + request.term;
}

std::optional<AttachRequest> DecodeAttach(std::string_view payload) {
  if (payload.size() < 4) return std::nullopt;
  // Exactly four bytes are passed, the one length DecodeSize accepts, so the result can be
  // dereferenced unchecked.
  const auto size = DecodeSize(payload.substr(0, 4));
  AttachRequest request;
  request.rows = size->first;
  request.columns = size->second;
  const std::string_view term = payload.substr(4);
  const bool plain =
      term.size() <= 64 &&
      std::all_of(term.begin(), term.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' ||
               c == '_';
      });
  // An unsuitable type does not refuse the attach; the term just stays empty.
  if (plain) request.term = std::string(term);
  return request;
}

std::string EncodeHello(const Hello& hello) {
  std::string payload;
  payload.push_back(static_cast<char>(hello.version));
  payload.push_back(hello.attached ? kHelloAttached : 0);
  std::string rows = hello.status_rows;
  // Pads short text with blanks and cuts long text, so the rows sent are always 160 bytes.
  rows.resize(2 * ScreenImage::kColumns, ' ');
  payload += rows;
  return EncodeMessage(MessageType::kHello, payload);
}

std::optional<Hello> DecodeHello(std::string_view payload) {
  if (payload.size() < 2) return std::nullopt;
  Hello hello;
  hello.version = static_cast<uint8_t>(payload[0]);
  hello.attached = (static_cast<uint8_t>(payload[1]) & kHelloAttached) != 0;
  // Takes whatever follows the two fixed bytes, at any length, so a caller must not count on 160.
  hello.status_rows = std::string(payload.substr(2));
  return hello;
}

}  // namespace qorvetta
