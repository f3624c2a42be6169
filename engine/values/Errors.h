// Everything that the engine throws. Reports name an error by its class, so each one knows that name.
#pragma once

#include <stdexcept>
#include <string>

namespace velkarn {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    virtual const char* ClassName() const { return "Exception"; }
};

#define VELKARN_EXCEPTION(Name, Base)                                                                                  \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
        const char* ClassName() const override { return #Name; }                                                       \
    }

// Failures that any program can meet.
VELKARN_EXCEPTION(EConvertError, Exception);
VELKARN_EXCEPTION(EDivByZero, Exception);
VELKARN_EXCEPTION(EFOpenError, Exception);
VELKARN_EXCEPTION(EInOutError, Exception);
VELKARN_EXCEPTION(EListError, Exception);
VELKARN_EXCEPTION(EOutOfMemory, Exception);
VELKARN_EXCEPTION(EStackOverflow, Exception);
VELKARN_EXCEPTION(EStringListError, Exception);

// Failures of the engine.
VELKARN_EXCEPTION(EVelkarnException, Exception);
VELKARN_EXCEPTION(EVelkarnCompilerException, EVelkarnException);
VELKARN_EXCEPTION(EVelkarnRuntimeException, EVelkarnException);
VELKARN_EXCEPTION(EVelkarnScriptStopped, EVelkarnRuntimeException); // on a request from outside
VELKARN_EXCEPTION(EVelkarnVerificationException, EVelkarnException);
VELKARN_EXCEPTION(EVelkarnDependencyException, EVelkarnVerificationException);
VELKARN_EXCEPTION(EVelkarnHashException, EVelkarnVerificationException);

#undef VELKARN_EXCEPTION

// The name by which reports call any error, also one of the standard library.
inline std::string ClassNameOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->ClassName();
    return dynamic_cast<const std::bad_alloc*>(&error) ? "EOutOfMemory" : "Exception";
}

[[noreturn]] inline void FailConversion(const std::string& text, const char* kindOfNumber) {
    throw EConvertError('"' + text + "\" is an invalid " + kindOfNumber);
}

// The item at an index that may lie outside the list.
auto& ItemAt(auto& list, int index) {
    if (size_t(index) >= list.size())
        throw EListError("List index (" + std::to_string(index) + ") out of bounds");
    return list[index];
}

} // namespace velkarn
