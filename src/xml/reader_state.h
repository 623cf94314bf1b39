#pragma once

// The state of a TXML that holds a loaded document; shared by the two halves of the class.

#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "xml/document.h"

namespace ledgerix {

// The line end of every saved document.
inline constexpr std::string_view kLineEnd = "\r\n";

struct TXML::Reader {
  std::unique_ptr<pugi::xml_document> doc = std::make_unique<pugi::xml_document>();
  // The open nodes, outermost first; the last is the current node.
  std::vector<pugi::xml_node> nodes;
  // One entry per open node: for every node but the last, the position (from 0, among all its
  // child nodes) of the next open node; for the last, -1 until one of its children is entered.
  std::vector<std::int64_t> positions;
};

}  // namespace ledgerix
