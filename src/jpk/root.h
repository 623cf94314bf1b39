#pragma once

#include <cstdint>
#include <string>

namespace ledgerix {

// The root element's attribute list for a form variant: namespaces and, for every variant but
// 3, the schema location.
std::u16string AtrybutyKorzenia(std::int32_t warForm);

}  // namespace ledgerix
