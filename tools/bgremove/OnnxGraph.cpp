/*
 * Descends three nested protobuf messages, reading tags and lengths and seeking over everything
 * else. The stream position is the state that links the steps: FindField leaves it on the first
 * payload byte of the field it found, and the next call starts there with that payload's end as
 * its limit. The calls must therefore run from graph to output to name with no seek between them.
 * A failure at any level ends in nullopt.
 */
#include "OnnxGraph.h"

#include <cstdint>
#include <fstream>
#include <limits>

namespace kv {
namespace {

constexpr std::uint32_t kWireVarint = 0;
constexpr std::uint32_t kWireFixed64 = 1;
constexpr std::uint32_t kWireLengthDelimited = 2;
constexpr std::uint32_t kWireFixed32 = 5;

constexpr std::uint64_t kModelGraphField = 7;
constexpr std::uint64_t kGraphOutputField = 12;
constexpr std::uint64_t kValueInfoNameField = 1;

// Names are short; anything larger is not a name but a damaged file.
constexpr std::uint64_t kMaxNameBytes = 64 * 1024;

// A protobuf reader over one byte range [pos, end) of the stream.
class Reader {
 public:
  Reader(std::istream& in, std::uint64_t end) : in_(in), end_(end) {}

  std::uint64_t Position() { return static_cast<std::uint64_t>(in_.tellg()); }
  // The stream is tested first because tellg gives -1 on a failed stream, which Position would
  // turn into a huge offset.
  bool AtEnd() { return !in_ || Position() >= end_; }

  // Seven bits per byte, lowest group first, with the high bit meaning that more follows: 0xAC
  // 0x02 gives 44 + (2 << 7) = 300. The shift runs from 0 to 63, so a number still unfinished
  // after ten bytes is refused.
  bool Varint(std::uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (AtEnd()) return false;
      const int c = in_.get();
      if (c == std::char_traits<char>::eof()) return false;
      value |= static_cast<std::uint64_t>(c & 0x7f) << shift;
      if ((c & 0x80) == 0) return true;
    }
    return false;
  }

  // The low three bits are the wire type, the rest the field number: 0x3A is 58, so field 7, wire
  // type 2. Field number 0 is not valid protobuf and counts as damage.
  bool Tag(std::uint64_t& field, std::uint32_t& wire) {
    std::uint64_t tag = 0;
    if (!Varint(tag)) return false;
    field = tag >> 3;
    wire = static_cast<std::uint32_t>(tag & 7);
    return field != 0;
  }

  // The end offset of a length-delimited field whose tag was just read.
  bool Length(std::uint64_t& fieldEnd) {
    std::uint64_t len = 0;
    if (!Varint(len)) return false;
    const std::uint64_t pos = Position();
    // Compared with the room left, because pos + len could overflow for a damaged length. Varint
    // stops at end_, so the subtraction cannot wrap.
    if (len > end_ - pos) return false;
    fieldEnd = pos + len;
    return true;
  }

  bool Skip(std::uint32_t wire) {
    std::uint64_t value = 0;
    switch (wire) {
      case kWireVarint:
        return Varint(value);
      case kWireFixed64:
        return SeekTo(Position() + 8);
      case kWireFixed32:
        return SeekTo(Position() + 4);
      case kWireLengthDelimited:
        // Here value holds the end offset that Length computed, not a length.
        return Length(value) && SeekTo(value);
      default:  // groups are not used by ONNX
        return false;
    }
  }

  bool SeekTo(std::uint64_t pos) {
    // A target equal to end_ is allowed: that is where skipping the last field of a message lands.
    if (pos > end_) return false;
    in_.seekg(static_cast<std::streamoff>(pos));
    return static_cast<bool>(in_);
  }

  // Expects the stream at the start of the field. The size limit is checked before resize, so a
  // damaged length cannot cause a huge allocation.
  bool Bytes(std::uint64_t fieldEnd, std::string& out) {
    const std::uint64_t n = fieldEnd - Position();
    if (n > kMaxNameBytes) return false;
    out.resize(static_cast<std::size_t>(n));
    in_.read(out.data(), static_cast<std::streamsize>(n));
    return static_cast<bool>(in_);
  }

 private:
  std::istream& in_;
  std::uint64_t end_;
};

// Walks the fields of the message in [pos, end) and stops at the first
// length-delimited field numbered `field`; returns its end offset.
bool FindField(std::istream& in, std::uint64_t end, std::uint64_t field,
               std::uint64_t& fieldEnd) {
  Reader r(in, end);
  while (!r.AtEnd()) {
    std::uint64_t number = 0;
    std::uint32_t wire = 0;
    if (!r.Tag(number, wire)) return false;
    // Both number and wire type must match; the same number with another wire type is skipped like
    // any other field.
    if (number == field && wire == kWireLengthDelimited) return r.Length(fieldEnd);
    if (!r.Skip(wire)) return false;
  }
  return false;
}

}  // namespace

std::optional<std::string> ReadFirstOutputName(std::istream& model) {
  // The file size becomes the outermost limit. A stream that cannot seek fails here.
  model.seekg(0, std::ios::end);
  if (!model) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(model.tellg());
  model.seekg(0);

  std::uint64_t graphEnd = 0;
  std::uint64_t outputEnd = 0;
  std::uint64_t nameEnd = 0;
  if (!FindField(model, size, kModelGraphField, graphEnd)) return std::nullopt;
  if (!FindField(model, graphEnd, kGraphOutputField, outputEnd)) return std::nullopt;
  if (!FindField(model, outputEnd, kValueInfoNameField, nameEnd)) return std::nullopt;
  std::string name;
  // A name field of length zero reads successfully, so emptiness is tested separately.
  if (!Reader(model, nameEnd).Bytes(nameEnd, name) || name.empty()) return std::nullopt;
  return name;
}

std::optional<std::string> ReadFirstOutputName(const std::string& modelPath) {
  std::ifstream in(modelPath, std::ios::binary);
  if (!in) return std::nullopt;
  return ReadFirstOutputName(in);
}

}  // namespace kv
