#include "app/data_module.h"

namespace ledgerix {

Tfmdm* fmdm = nullptr;

Tfmdm::Tfmdm() = default;

}  // namespace ledgerix
