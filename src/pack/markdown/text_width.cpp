#include "pack/markdown/text_width.hpp"

#include <algorithm>

namespace selfdoc {
namespace {

std::string Blanks(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), ' '); }

}  // namespace

int TextWidth(std::string_view stored) { return static_cast<int>(stored.size()); }

std::size_t FittingStart(std::string_view stored, int columns) {
  return std::min(stored.size(), static_cast<std::size_t>(std::max(columns, 0)));
}

std::string PaddedRight(std::string_view stored, int width) {
  return std::string(stored) + Blanks(width - TextWidth(stored));
}

std::string Centred(std::string_view stored, int width) {
  const int room = width - TextWidth(stored);
  return Blanks(room / 2) + std::string(stored) + Blanks(room - room / 2);
}

std::string PaddedLeft(std::string_view stored, int width) {
  return Blanks(width - TextWidth(stored)) + std::string(stored);
}

}  // namespace selfdoc
