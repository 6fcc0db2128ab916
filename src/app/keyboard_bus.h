// The names under which the running program offers itself on the session
// bus; varkelctl and the tests use the same ones. The interface is
// described in data/example.varkel.Keyboard1.xml.
#pragma once

namespace varkel::bus {

inline constexpr char kServiceName[] = "example.varkel.Keyboard";
inline constexpr char kObjectPath[] = "/example/varkel/Keyboard";
inline constexpr char kInterface[] = "example.varkel.Keyboard1";

// The errors a call can end with.
inline constexpr char kErrorNoKeyboard[] = "example.varkel.Keyboard1.Error.NoKeyboard";
inline constexpr char kErrorBusy[] = "example.varkel.Keyboard1.Error.Busy";
inline constexpr char kErrorInvalidArgument[] = "example.varkel.Keyboard1.Error.InvalidArgument";
inline constexpr char kErrorFile[] = "example.varkel.Keyboard1.Error.FileError";
inline constexpr char kErrorFailed[] = "example.varkel.Keyboard1.Error.Failed";

}  // namespace varkel::bus
