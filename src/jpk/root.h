#pragma once

#include <cstdint>
#include <string>

namespace ledgerix {

// The root element's attribute list for a form variant: namespaces and, for every variant but
// 3, the schema location.
std::u16string AtrybutyKorzenia(std::int32_t warForm);
// The root's attribute list of the revenue record JPK_EWP(4): its namespace and the common
// structures of 2022, as variant 3 of the ledger declares them.
std::u16string AtrybutyKorzeniaEWP();

}  // namespace ledgerix
