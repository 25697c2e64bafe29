// Reads what the background remover needs from an ONNX model file without
// parsing the whole model: the name of the graph's first declared output.
#pragma once

#include <istream>
#include <optional>
#include <string>

namespace kv {

// The name of graph.output[0] of the ONNX model in `model`, read straight
// from the protobuf encoding (ModelProto.graph = field 7, GraphProto.output
// = field 12, ValueInfoProto.name = field 1). Large fields such as the
// weights are skipped, not read. nullopt when the stream is not a readable
// model or declares no output.
std::optional<std::string> ReadFirstOutputName(std::istream& model);

// The same for a file; nullopt when it cannot be opened.
std::optional<std::string> ReadFirstOutputName(const std::string& modelPath);

}  // namespace kv
