// What a page can ask of the language itself: the engine's name and version, and the locale, which is fixed.
#include <cstdint>
#include <string>

#include "host/script/builtins/builtin_functions.h"
#include "host/script/script_error.h"
#include "platform/automation/error.h"
#include "platform/text/ascii_case.h"

namespace tavrin::host::builtins {
namespace {

// en-US: dates, numbers and amounts read and write as that locale has them (see format_builtins.cpp).
constexpr std::int32_t kEnglishUnitedStates = 1033;

}  // namespace

Value scriptEngine(const BuiltinContext&, Args) { return Value("PageScript"); }

// The language level whose built-ins, classes and regular expressions pages may rely on; pages test for it.
Value scriptEngineMajorVersion(const BuiltinContext&, Args) { return Value(std::int32_t{5}); }
Value scriptEngineMinorVersion(const BuiltinContext&, Args) { return Value(std::int32_t{8}); }
Value scriptEngineBuildVersion(const BuiltinContext&, Args) { return Value(std::int32_t{1}); }

Value getLocale(const BuiltinContext&, Args) { return Value(kEnglishUnitedStates); }

// Setting en-US (or the default, 0) is accepted and changes nothing; any other locale is refused.
Value setLocale(const BuiltinContext&, Args args) {
  if (given(args, 0)) {
    const Value& locale = args[0];
    const bool english = locale.type() == platform::ValueType::Text
                             ? platform::equalsIgnoringCase(locale.text(), "en-us") ||
                                   platform::equalsIgnoringCase(locale.text(), "en_us") || locale.text().empty()
                             : platform::toInt32(locale) == 0 || platform::toInt32(locale) == kEnglishUnitedStates;
    if (!english) {
      throw platform::AutomationError(kScriptSource, scripterr::kNotProvided,
                                      "not supported by this page host: SetLocale(" + platform::toText(locale) +
                                          "); pages run in en-US");
    }
  }
  return Value(kEnglishUnitedStates);
}

}  // namespace tavrin::host::builtins
