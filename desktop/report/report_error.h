#pragma once

#include "io_error.h"

namespace tplus::desktop {

// A report that cannot be made: a missing or broken project, a database
// that refuses, a file that cannot be written. Its text names what failed.
class ReportError : public tplus::OperationError {
public:
    using OperationError::OperationError;
};

} // namespace tplus::desktop
