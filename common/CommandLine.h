// Command-line parsing in the getopt_long manner, for the two programs and
// the windows alike: short options that may be bundled, long options with
// "=value" or a separate value, operands anywhere, and "--" ending the
// options.
// Kept in place of a library parser such as CLI11: the messages are
// getopt's own words, which name the form given ("invalid option -- 'x'",
// "option requires an argument -- 'm'"), and a flag refuses any value
// ("--quiet=true" too); CLI11 words its errors otherwise, takes "--flag=true",
// and would need as much code again to be made to match.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dictconv::common {

// Thrown for a command line that the program cannot take; what() says why.
class EUsageError : public std::runtime_error {
public:
    explicit EUsageError(const std::string& message) : std::runtime_error(message) {}
};

struct TOptionRule {
    char Short = 0;          // 0: no short form
    std::string_view Long;   // without the leading "--"
    bool TakesValue = false;
};

struct TOption {
    std::string Long;   // the option's long name, whichever form was given
    std::string Value;  // empty for a flag
};

struct TCommandLine {
    std::vector<TOption> Options;   // in the order given
    std::vector<std::string> Operands;

    bool Has(std::string_view longName) const;
    // The value of the last occurrence of the option; empty if absent.
    std::string Value(std::string_view longName) const;
};

// Splits args (without the program name) into options and operands.
// Throws EUsageError for an unknown option, a missing value or a value
// given to a flag.
TCommandLine ParseCommandLine(std::span<const std::string> args, std::span<const TOptionRule> rules);

}  // namespace dictconv::common
