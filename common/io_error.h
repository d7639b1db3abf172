#pragma once

#include "error.h"

#include <QString>

namespace tplus {

// An error that ends the current operation and reaches the operator with its
// text (a modal box in a window, standard error when headless).
class OperationError : public Error {
public:
    using Error::Error;
};

// File input/output errors carry the platform's texts that operators know.
class IoError : public OperationError {
public:
    using OperationError::OperationError;
};

inline const char* const kFileNotFound = "File not found";
inline const char* const kInvalidNumericInput = "Invalid numeric input";
// "'%s' is not a valid integer value" with the offending text.
QString notValidIntegerText(const QString& value);
// "Cannot create file \"%s\". %s" with the path and the system's reason.
QString cannotCreateFileText(const QString& path, const QString& reason);

} // namespace tplus
