// One-time download of the segmentation model that the background remover
// runs. The file is fetched into a temporary file beside the model, checked
// (size and SHA-256) and only then renamed into place, so the model path
// holds either nothing or a complete, verified model.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

namespace kv {

// Where the model comes from and what a good copy looks like.
struct ModelSource {
  std::string url;
  std::string sha256;             // lower-case hex of the whole file
  std::uint64_t minimumBytes = 0; // a file of this size or less is cut
};

// The published model: its address, its digest and the size below which
// a download counts as cut (100 MiB).
inline constexpr const char* kModelUrl =
    "https://github.com/danielgatis/rembg/releases/download/v0.0.0/u2net.onnx";
inline constexpr const char* kModelSha256 =
    "8d10d2f3bb75ae3b6d527c77944fc5e7dcd94b29809d47a739a7a728a912b491";
inline constexpr std::uint64_t kModelMinimumBytes = 104'857'600;

ModelSource PublishedModel();

// True when a downloaded file of `size` bytes is large enough to be whole.
bool IsModelSizeComplete(std::uint64_t size, std::uint64_t minimumBytes = kModelMinimumBytes);

// Fetches `source` to `modelPath`, writing the console messages to `out`
// (progress, success) and `err` (failures). True when the model is in
// place and verified; on false nothing new is left at `modelPath` or
// beside it.
bool FetchModel(const ModelSource& source, const std::filesystem::path& modelPath,
                std::ostream& out, std::ostream& err);

}  // namespace kv

// Downloads the published model to `modelPath`, messages on the console.
bool DownloadModel(const std::string& modelPath);
