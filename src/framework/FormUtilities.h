#pragma once

// The form utilities under the name some windows include them by.
#include "framework/FormFrame.h"
#include "framework/modFormControls.h"
