#include "base/strings.hpp"

#include <algorithm>
#include <cstring>

#include "base/limits.hpp"

namespace selfdoc {

std::string_view ZCopyRange(const uint8_t* source, int start, int count) {
  const auto* chars = reinterpret_cast<const char*>(source);
  const auto reach = static_cast<std::size_t>(start) + static_cast<std::size_t>(count);
  const std::size_t length = strnlen(chars, reach);
  const auto from = static_cast<std::size_t>(start);
  if (from > length) return {};
  return {chars + from, length - from};
}

std::string_view ZToString(std::string_view text) {
  return text.substr(0, static_cast<std::size_t>(limits::MaxStringLength));
}

std::string PadRight(std::string_view text, int width) {
  std::string padded(text);
  const auto wanted = static_cast<std::size_t>(std::max(width, 0));
  if (padded.size() < wanted) padded.append(wanted - padded.size(), ' ');
  return padded;
}

std::string CenterText(std::string_view text, int width) {
  const auto wanted = static_cast<std::size_t>(std::max(width, 0));
  if (text.size() >= wanted) return std::string(text);
  const std::size_t left = (wanted - text.size()) / 2;
  std::string centred(left, ' ');
  centred += text;
  centred.append(wanted - centred.size(), ' ');
  return centred;
}

std::string GroupedNumber(int count) {
  std::string digits = std::to_string(count);
  const std::size_t firstDigit = digits.front() == '-' ? 1 : 0;
  for (std::size_t at = digits.size(); at > firstDigit + 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

}  // namespace selfdoc
