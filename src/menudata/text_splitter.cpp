#include "menudata/text_splitter.h"

namespace tavrin::menudata {

std::string_view cutToken(std::string_view& text, std::string_view separator) {
  // An empty separator occurs nowhere, so a split always comes to an end.
  const std::size_t at = separator.empty() ? std::string_view::npos : text.find(separator);
  if (at == std::string_view::npos) {
    const std::string_view whole = text;
    text = {};
    return whole;
  }
  const std::string_view piece = text.substr(0, at);
  text.remove_prefix(at + separator.size());
  return piece;
}

std::vector<std::string_view> splitText(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  forEachPiece(text, separator, [&pieces](std::string_view piece) { pieces.push_back(piece); });
  return pieces;
}

std::size_t countPieces(std::string_view text, std::string_view separator) {
  std::size_t count = 0;
  forEachPiece(text, separator, [&count](std::string_view) { ++count; });
  return count;
}

}  // namespace tavrin::menudata
