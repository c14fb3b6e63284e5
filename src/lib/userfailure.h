#pragma once

#include <QString>

#include <exception>

// The short sentence a box or a toast shows for a failed request. It never
// carries an address, a method or a library's own text: those go to the
// console (reportServiceError) and stay there.

// For an error thrown by a request or by a service client: network failure,
// invalid answer, refusal with its result code, HTTP error status, cancelled,
// or a plain "try again" for anything else.
[[nodiscard]] QString userFailureText(const std::exception &error);

// For answers that arrived: an HTTP error status, and a result code other than 0.
[[nodiscard]] QString userStatusText(long httpStatus);
[[nodiscard]] QString userRefusalText(const QString &resultCode);
