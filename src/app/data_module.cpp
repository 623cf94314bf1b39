#include "app/data_module.h"

namespace ledgerix {

Tfmdm::Tfmdm() = default;

}  // namespace ledgerix
