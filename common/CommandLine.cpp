// The command-line parser shared by makedawg and dawg.
#include "CommandLine.h"

#include <algorithm>

namespace dictconv::common {

namespace {

// Sorts the arguments into options and operands in one pass from left to right. ParseCommandLine
// looks each option up in the caller's rules and stores it under its long name, however it was
// typed, so that Has and Value need only that name. Names must match in full, and the first
// problem throws EUsageError, so no partial result is returned.
const TOptionRule* FindLong(std::span<const TOptionRule> rules, std::string_view name) {
    const auto it = std::find_if(rules.begin(), rules.end(), [&](const TOptionRule& rule) { return rule.Long == name; });
    return it == rules.end() ? nullptr : &*it;
}

const TOptionRule* FindShort(std::span<const TOptionRule> rules, char name) {
    const auto it = std::find_if(rules.begin(), rules.end(), [&](const TOptionRule& rule) { return rule.Short == name; });
    return it == rules.end() ? nullptr : &*it;
}

}  // namespace

bool TCommandLine::Has(std::string_view longName) const {
    return std::any_of(Options.begin(), Options.end(), [&](const TOption& option) { return option.Long == longName; });
}

// Searches from the back, so that the last of repeated options counts: --letters=a --letters=b
// gives "b". An option not given also yields an empty text; Has tells the two apart.
std::string TCommandLine::Value(std::string_view longName) const {
    for (auto it = Options.rbegin(); it != Options.rend(); ++it)
        if (it->Long == longName) return it->Value;
    return {};
}

TCommandLine ParseCommandLine(std::span<const std::string> args, std::span<const TOptionRule> rules) {
    TCommandLine result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // Everything after "--" is an operand, even when it starts with a dash.
            result.Operands.insert(result.Operands.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            const std::size_t equals = arg.find('=');
            // In --letters=a-z the equals sign is at 9, so the name is the 7 characters from 2 on.
            const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
            const TOptionRule* rule = FindLong(rules, name);
            if (rule == nullptr) throw EUsageError("unrecognized option '--" + name + "'");
            TOption option{std::string(rule->Long), {}};
            if (equals != std::string::npos) {
                if (!rule->TakesValue) throw EUsageError("option '--" + name + "' doesn't allow an argument");
                option.Value = arg.substr(equals + 1);
            } else if (rule->TakesValue) {
                if (i + 1 == args.size()) throw EUsageError("option '--" + name + "' requires an argument");
                // The next argument is taken as it is, even if it starts with a dash, and ++i
                // keeps it from being read again.
                option.Value = args[++i];
            }
            result.Options.push_back(std::move(option));
            continue;
        }
        // A lone "-" is too short for this test and becomes an operand.
        if (arg.size() > 1 && arg[0] == '-') {
            // A bundle of short options; one that takes a value takes the
            // rest of the bundle, or else the next argument.
            for (std::size_t k = 1; k < arg.size(); ++k) {
                const TOptionRule* rule = FindShort(rules, arg[k]);
                if (rule == nullptr) throw EUsageError(std::string("invalid option -- '") + arg[k] + "'");
                TOption option{std::string(rule->Long), {}};
                if (rule->TakesValue) {
                    // In -qla-z, q takes no value and l takes the rest, "a-z"; the break keeps
                    // those characters from being read as options.
                    if (k + 1 < arg.size()) option.Value = arg.substr(k + 1);
                    else if (i + 1 < args.size()) option.Value = args[++i];
                    else throw EUsageError(std::string("option requires an argument -- '") + arg[k] + "'");
                    result.Options.push_back(std::move(option));
                    break;
                }
                result.Options.push_back(std::move(option));
            }
            continue;
        }
        result.Operands.push_back(arg);
    }
    return result;
}

}  // namespace dictconv::common
