#include "shell/Module1.h"

namespace rolvek {

void Main()
{
}

} // namespace rolvek
